# Sourced by scripts that show windows on a virtual X display with a window manager.
#   start_x11_session   starts Xvfb on a free display and openbox on it; exports DISPLAY
#   stop_x11_session    ends the openbox and the Xvfb this script started
# The caller runs stop_x11_session from an EXIT trap so that a failure stops them too.

source "$(dirname "${BASH_SOURCE[0]}")/virtual-display.sh"

x11_session_wm_pid=""

start_x11_session() {
    local tries
    start_virtual_display 200 299 1600x1200x24 || return 1
    # The window manager keeps _NET_WM_STATE ("above") and frames the dialogs. On a busy
    # machine it can take long to come up, or give up when the display is slow to answer:
    # it is started again then.
    start_window_manager
    for tries in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$x11_session_wm_pid" 2>/dev/null || start_window_manager
        sleep 0.1
    done
    echo "x11-session: openbox did not start" >&2
    return 1
}

start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    x11_session_wm_pid=$!
}

stop_x11_session() {
    if [[ -n "$x11_session_wm_pid" ]]; then
        kill "$x11_session_wm_pid" 2>/dev/null
        wait "$x11_session_wm_pid" 2>/dev/null
        x11_session_wm_pid=""
    fi
    stop_virtual_display
}

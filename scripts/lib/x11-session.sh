# Sourced by scripts that show windows on a virtual X display with a window manager.
#   start_x11_session   starts Xvfb on a free display and openbox on it; exports DISPLAY
#   stop_x11_session    ends the openbox and the Xvfb this script started
# The caller runs stop_x11_session from an EXIT trap so that a failure stops them too.

x11_session_xvfb_pid=""
x11_session_wm_pid=""

start_x11_session() {
    local display tries
    for display in $(seq 200 299); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
        Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
        x11_session_xvfb_pid=$!
        for tries in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$display ]] && break
            kill -0 "$x11_session_xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$x11_session_xvfb_pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$display ]]; then
            export DISPLAY=":$display"
            break
        fi
        x11_session_xvfb_pid=""  # another server took the display first; try the next one
    done
    [[ -n "$x11_session_xvfb_pid" ]] || { echo "x11-session: no free display for Xvfb" >&2; return 1; }
    # The window manager keeps _NET_WM_STATE ("above") and frames the dialogs.
    openbox --sm-disable >/dev/null 2>&1 &
    x11_session_wm_pid=$!
    for tries in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "x11-session: openbox did not start" >&2
    return 1
}

stop_x11_session() {
    [[ -n "$x11_session_wm_pid" ]] && kill "$x11_session_wm_pid" 2>/dev/null
    [[ -n "$x11_session_xvfb_pid" ]] && kill "$x11_session_xvfb_pid" 2>/dev/null
    wait "$x11_session_wm_pid" "$x11_session_xvfb_pid" 2>/dev/null
    x11_session_wm_pid=""
    x11_session_xvfb_pid=""
}

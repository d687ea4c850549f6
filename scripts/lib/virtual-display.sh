# Sourced by the session scripts that show windows on a virtual X display.
#   start_virtual_display FIRST LAST GEOMETRY   starts Xvfb on the first free display number
#                                               from FIRST to LAST; exports DISPLAY
#   stop_virtual_display                        ends the Xvfb that start_virtual_display started
# Each session script uses a range of its own, so that sessions started at the same time by
# different checkouts rarely race for a number; when they do, the loser takes the next one.

virtual_display_pid=""

start_virtual_display() {
    local first=$1 last=$2 geometry=$3 display tries
    for display in $(seq "$first" "$last"); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
        Xvfb ":$display" -screen 0 "$geometry" -nolisten tcp >/dev/null 2>&1 &
        virtual_display_pid=$!
        for tries in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$display ]] && break
            kill -0 "$virtual_display_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$virtual_display_pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$display ]]; then
            export DISPLAY=":$display"
            return 0
        fi
        virtual_display_pid=""  # another server took the display first; try the next one
    done
    echo "virtual-display: no free display for Xvfb from :$first to :$last" >&2
    return 1
}

stop_virtual_display() {
    [[ -n "$virtual_display_pid" ]] || return 0
    kill "$virtual_display_pid" 2>/dev/null
    wait "$virtual_display_pid" 2>/dev/null
    virtual_display_pid=""
}

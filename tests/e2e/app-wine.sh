#!/usr/bin/env bash
# The Windows application under Wine on a virtual display. Wine offers no MIDI ports here
# (WinMM reports none), so this proves the paths without an instrument: the port list, the
# message that names a port that cannot be used, the panel working with no port through real
# pointer input (xdotool), Quit from the real main menu, the settings remembered (and saved
# within seconds of a change, and when the session ends), the command line's usage, and the
# window's icon.
#   tests/e2e/app-wine.sh MorvaneController.exe [SCREENSHOT_FOLDER]
# Prints PASS or FAIL per check, then "wine app: N passed, N failed"; exits 1 on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# >= 1)) || { echo "usage: $0 MorvaneController.exe [SCREENSHOT_FOLDER]" >&2; exit 2; }
application=$(realpath "$1")
shots=$(realpath -m "${2:-$here/../../build/screenshots}")
mkdir -p "$shots"

work=$(mktemp -d)
source "$here/../../scripts/lib/wine-session.sh"
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
    stop_wine_session
    rm -rf "$work"
}
trap cleanup EXIT
start_wine_session

settings_root=$(find "$WINEPREFIX/drive_c/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -n 1)
app_settings() { cat "$settings_root"/AppData/Local/Brackenmoor/*/Application.ini 2>/dev/null | tr -d '\r'; }
rm -f "$settings_root"/AppData/Local/Brackenmoor/*/Application.ini

verdict_label="wine app"
source "$here/../lib/verdict.sh"

wait_for() {  # wait_for SECONDS COMMAND...: true once the command succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

pixel() {  # pixel PNG X Y: the colour as rrggbb
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

# The longest run of black pixels on row Y of a picture, as LEFT-RIGHT.
longest_black_run() {
    convert "$1" -crop "x1+0+$2" -depth 8 txt:- | awk -F'[,:]' '
        /#000000/ { x = $1 + 0; if (x == last + 1 && run) { len++ } else { start = x; len = 1; run = 1 }
                    if (len > best) { best = len; bestStart = start }; last = x; next }
        { run = 0 }
        END { if (best) print bestStart "-" bestStart + best - 1 }'
}

# ---- The command line ----
out=$(wine "$application" --help 2>/dev/null | tr -d '\r'; echo "exit ${PIPESTATUS[0]}")
verdict "--help prints every option and exits 0" "$out" \
    bash -c "grep -q -- '--script' <<<\"\$0\" && grep -q -- '--midi-api NAME' <<<\"\$0\" && grep -qx 'exit 0' <<<\"\$0\"" "$out"
out=$(wine "$application" --loud 2>&1 >/dev/null | tr -d '\r'; echo "exit ${PIPESTATUS[0]}")
verdict "an unknown option prints the usage to stderr and exits 2" "$out" \
    bash -c "grep -q 'usage: morvane-controller' <<<\"\$0\" && grep -qx 'exit 2' <<<\"\$0\"" "$out"

# ---- The port list ----
out=$(wine "$application" --list-ports 2>&1 | tr -d '\r')
verdict "--list-ports lists the ports Wine offers: none" "$out" \
    bash -c "grep -qx 'MIDI outputs: none' <<<\"\$0\" && grep -qx 'MIDI inputs: none' <<<\"\$0\"" "$out"

# ---- Ports that cannot be used ----
wine "$application" --midi-out "Morvane Synth" --midi-in "Morvane Keys" 2>"$work/app.err" &
app_pid=$!
wait_for 30 grep -q "window shown at" "$work/app.err"
shown=$(sed -n 's/.*window shown at \([0-9]*\),\([0-9]*\) \([0-9]*x[0-9]*\), \([0-9.]*\) ms after start.*/\1 \2 \3 \4/p' "$work/app.err")
read -r origin_x origin_y size started_ms <<<"$shown"
verdict "the window shows the editor and its status line at 400x378" "$(cat "$work/app.err")" test "$size" == 400x378
echo "figure: window shown ${started_ms} ms after the process started (Wine, virtual display)"

message_box() { xdotool search --name "^Morvane Controller$" 2>/dev/null | wc -l | grep -qv '^[01]$'; }
wait_for 10 grep -q 'MIDI output port "Morvane Synth" is not there' "$work/app.err"
verdict "a missing output port is reported by name" "$(cat "$work/app.err")" \
    grep -q 'MIDI output port "Morvane Synth" is not there' "$work/app.err"
wait_for 10 message_box
verdict "the report is a message box over the window" "" message_box
import -window root "$shots/app-wine-message.png" 2>/dev/null
xdotool key Return
wait_for 10 grep -q 'MIDI input port "Morvane Keys" is not there' "$work/app.err"
verdict "a missing input port is reported by name" "$(cat "$work/app.err")" \
    grep -q 'MIDI input port "Morvane Keys" is not there' "$work/app.err"
wait_for 10 message_box
xdotool key Return
wait_for 10 bash -c "! xdotool search --name '^Morvane Controller$' 2>/dev/null | wc -l | grep -qv '^[01]$'"
sleep 0.5

# ---- The panel works with no port ----
area="400x362+$origin_x+$origin_y"
import -window root -crop "$area" +repage "$work/before.png" 2>/dev/null
track=$(longest_black_run "$work/before.png" 194)
track_left=${track%-*}
track_right=${track#*-}
verdict "the VCF - Frequency track is drawn" "$track" test -n "$track"
xdotool mousemove $((origin_x + track_left + 1)) $((origin_y + 194)) click 1
handle_gone() {
    import -window root -crop "$area" +repage "$work/after.png" 2>/dev/null
    [[ "$(pixel "$work/after.png" $((track_right - 3)) 192)" == ffffff ]]
}
wait_for 5 handle_gone
# The handle (rows 191 to 198, teal under the pointer) leaves the right end for the left end.
verdict "a click at the track's left end moves the handle there with no port" "" \
    bash -c "[[ '$(pixel "$work/before.png" $((track_right - 3)) 192)' != ffffff && '$(pixel "$work/after.png" $((track_left + 2)) 192)' != ffffff && '$(pixel "$work/after.png" $((track_right - 3)) 192)' == ffffff ]]"
cp "$work/after.png" "$shots/app-wine.png"
import -window root -crop "400x378+$origin_x+$origin_y" +repage "$shots/app-wine-status.png" 2>/dev/null
verdict "the status line is drawn below the panel" "" \
    bash -c "[[ '$(pixel "$shots/app-wine-status.png" 200 362)' == aaaaaa && '$(pixel "$shots/app-wine-status.png" 200 377)' == ececec ]]"
verdict "the process is still running" "" kill -0 "$app_pid"
wait_for 5 bash -c "cat '$settings_root'/AppData/Local/Brackenmoor/*/Application.ini 2>/dev/null | tr -d '\r' | grep -qx 'VCF - Frequency=1'"
verdict "a change is saved within seconds, without quitting" "$(app_settings)" \
    bash -c "grep -qx 'VCF - Frequency=1' <<<\"\$0\"" "$(app_settings)"
frame=$(xdotool search --name "^Morvane Controller$" 2>/dev/null | head -n 1)
icon=$(xprop -id "${frame:-0}" _NET_WM_ICON 2>/dev/null | head -c 60)
verdict "the window has the program's icon" "$icon" bash -c "[[ '$icon' == *'Icon ('* ]]"

# ---- Quit from the real main menu (its mnemonic Q) ----
xdotool mousemove $((origin_x + 20)) $((origin_y + 10)) click 1
sleep 1
xdotool key q
wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null"
verdict "Quit ends the application" "" bash -c "! kill -0 $app_pid 2>/dev/null"
app_pid=""
verdict "the panel's values are remembered, and ports that were not there are not" "$(app_settings)" \
    bash -c "grep -qx 'output=' <<<\"\$0\" && grep -qx 'input=' <<<\"\$0\" && grep -qx 'VCF - Frequency=1' <<<\"\$0\"" "$(app_settings)"
saved_x=$(app_settings | sed -n 's/^x=//p')
saved_y=$(app_settings | sed -n 's/^y=//p')
verdict "the window's place is remembered" "$(app_settings)" \
    test "$saved_x,$saved_y" == "$origin_x,$origin_y"

# ---- The session ends: the window is placed where it was, and the last change is saved ----
wine "$application" 2>"$work/session.err" &
app_pid=$!
wait_for 30 grep -q "window shown at" "$work/session.err"
read -r shown_x shown_y _ <<<"$(sed -n 's/.*window shown at \([0-9]*\),\([0-9]*\) .*/\1 \2/p' "$work/session.err")"
verdict "the window opens where it was" "$(cat "$work/session.err")" test "$shown_x,$shown_y" == "$saved_x,$saved_y"
sleep 1.5
xdotool mousemove $((shown_x + track_right - 3)) $((shown_y + 194)) click 1
WINEDEBUG=-all wine wineboot --end-session --force >/dev/null 2>&1
wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null"
app_pid=""
verdict "the end of the session ends the application with the change saved" "$(app_settings)" \
    bash -c "grep -qx 'VCF - Frequency=12[67]' <<<\"\$0\"" "$(app_settings)"

echo "wine app: $passed passed, $failed failed"
((failed == 0))

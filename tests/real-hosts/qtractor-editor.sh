#!/usr/bin/env bash
# The Linux module's editor in qtractor's GUI, on a virtual display with a JACK server of its
# own: a session with the module on an audio track, its editor opened by a double click on the
# plugin in the track's plugin list, then a real click (XTEST, through xdotool) on the editor.
# qtractor must show the editor at 400x362, the click must change what the editor shows, and
# qtractor must still run. qtractor wants an ALSA sequencer this machine may lack: a small shim
# preloaded into it (qtractor-seq-shim.c, built here with cc) stands in for one that does
# nothing, and notes the times of the effEditIdle calls so that their rate can be printed.
#   tests/real-hosts/qtractor-editor.sh [path/to/MorvaneController.so]
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
module="$(realpath -m "${1:-$repo/dist/MorvaneController.so}")"
readonly plugin_label='Morvane Controller v1.0.0'
# Where the track's plugin list shows the module, from the main window's top-left corner when
# openbox places it on the 1600x1200 display.
readonly plugin_item_x=184 plugin_item_y=183

work="$(mktemp -d)"
verdict_label="qtractor editor"
source "$here/host-checks.sh"
trap end_host_session EXIT

command -v qtractor >/dev/null || give_up "qtractor is installed"
cc -shared -fPIC -O2 -o "$work/seq-shim.so" "$here/qtractor-seq-shim.c" -ldl 2>"$work/cc.log" \
    || give_up "the sequencer shim builds" "$(cat "$work/cc.log")"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_x11_session || give_up "a virtual display with a window manager"

start_dummy_jack qtractor 1024

cat >"$work/session.qtr" <<SESSION
<!DOCTYPE qtractorSession>
<session version="0.9.31" name="morvane">
 <properties>
  <directory>$work</directory>
  <sample-rate>48000</sample-rate>
 </properties>
 <tracks>
  <track name="morvane" type="audio">
   <plugins>
    <plugin type="VST">
     <filename>$module</filename>
     <index>0</index>
     <label>$plugin_label</label>
     <activated>1</activated>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
SESSION

window_named() {  # prints the first window whose name ends with $1
    local window
    for window in $(xdotool search --name . 2>/dev/null); do
        [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == *"$1" ]] && { echo "$window"; return; }
    done
}

export MORVANE_IDLE_LOG="$work/idle.log"
LD_PRELOAD="$work/seq-shim.so" qtractor "$work/session.qtr" >"$work/qtractor.log" 2>&1 &
host_pid=$!
main_window=""
for _ in $(seq 60); do
    main_window="$(window_named "/session.qtr — Qtractor")"
    [[ -n "$main_window" ]] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 1
done
[[ -n "$main_window" ]] || give_up "qtractor opens the session" "$(tail -n 10 "$work/qtractor.log")"
sleep 2

# qtractor keeps no open editors in its session: a double click on the plugin opens it.
plugin_window=""
for _ in $(seq 3); do
    timeout 5 xdotool windowactivate --sync "$main_window" 2>/dev/null
    xdotool mousemove --window "$main_window" "$plugin_item_x" "$plugin_item_y" click --repeat 2 --delay 80 1
    for _ in $(seq 10); do
        plugin_window="$(window_named " - morvane — Qtractor")"
        [[ -n "$plugin_window" ]] && break 2
        sleep 0.5
    done
done
[[ -n "$plugin_window" ]] || give_up "a double click on the plugin opens the module's editor window" \
    "$(tail -n 10 "$work/qtractor.log")"
sleep 2
editor="$(xwininfo -tree -id "$plugin_window" | awk '/ 400x362\+/ { print $1; exit }')"
verdict "qtractor shows the editor, 400x362, in its window \"$(xdotool getwindowname "$plugin_window")\"" \
    "$(xwininfo -tree -id "$plugin_window")" test -n "$editor"
[[ -n "$editor" ]] || give_up "the editor window is found"

before="$(timeout 10 import -window "$editor" rgb:- 2>/dev/null | md5sum)"
timeout 5 xdotool windowactivate --sync "$plugin_window" 2>/dev/null
xdotool mousemove --window "$editor" 275 194 click 1
sleep 1
after="$(timeout 10 import -window "$editor" rgb:- 2>/dev/null | md5sum)"
verdict "a real press on the VCF - Frequency track changes what the editor shows" "" \
    test "$before" != "$after"
verdict "qtractor is still running after the press" "$(tail -n 5 "$work/qtractor.log")" kill -0 "$host_pid"
idle_rate="$(awk 'NR == 1 { first = $1 } { last = $1 } END { if (NR > 1) printf "%.1f", (NR - 1) / (last - first) }' \
    "$MORVANE_IDLE_LOG" 2>/dev/null)"
echo "qtractor editor: effEditIdle at ${idle_rate:-no} Hz while the editor was open"
echo "qtractor editor: $passed passed, $failed failed"
((failed == 0))

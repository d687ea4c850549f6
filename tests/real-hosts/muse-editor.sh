#!/usr/bin/env bash
# The Linux module's editor in MusE's GUI, on a virtual display with a JACK server of its own:
# a song whose audio output holds the module with its native editor shown, then a real click
# (XTEST, through xdotool) on the editor. MusE must show the editor at 400x362, the click must
# change what the editor shows, and MusE must still run.
#   tests/real-hosts/muse-editor.sh [path/to/MorvaneController.so]
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
module="$(realpath -m "${1:-$repo/dist/MorvaneController.so}")"
readonly plugin_label='Morvane Controller v1.0.0'
readonly template=/usr/share/muse/templates/audio.med

work="$(mktemp -d)"
verdict_label="muse editor"
source "$here/host-checks.sh"
trap end_host_session EXIT

command -v muse >/dev/null && [[ -f "$template" ]] || give_up "MusE 4 is installed"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_x11_session || give_up "a virtual display with a window manager"

start_dummy_jack muse 1024

# The audio template at the server's rate, with the module on its output and its editor shown.
sed -e 's|<sampleRate>44100</sampleRate>|<sampleRate>48000</sampleRate>|' \
    -e "0,/      <\/AudioOutput>/s||      <plugin file=\"$(basename "$module" .so)\" label=\"$plugin_label\" channel=\"2\">\n        <gui>0</gui>\n        <nativegui>1</nativegui>\n        </plugin>\n      </AudioOutput>|" \
    "$template" >"$work/song.med"

LXVST_PATH="$(dirname "$module")" muse -j -J "$work/song.med" >"$work/muse.log" 2>&1 &
host_pid=$!
plugin_window=""
for _ in $(seq 60); do
    plugin_window="$(xdotool search --name "Morvane Controller" 2>/dev/null | head -n 1)"
    [[ -n "$plugin_window" ]] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 1
done
[[ -n "$plugin_window" ]] || give_up "MusE shows the module's editor window" "$(tail -n 10 "$work/muse.log")"
sleep 2
editor="$(xwininfo -tree -id "$plugin_window" | awk '/ 400x362\+/ { print $1; exit }')"
verdict "MusE shows the editor, 400x362, in its window \"$(xdotool getwindowname "$plugin_window")\"" \
    "$(xwininfo -tree -id "$plugin_window")" test -n "$editor"
[[ -n "$editor" ]] || give_up "the editor window is found"

before="$(import -window "$editor" rgb:- 2>/dev/null | md5sum)"
xdotool windowactivate --sync "$plugin_window" 2>/dev/null
xdotool mousemove --window "$editor" 275 194 click 1
sleep 1
after="$(import -window "$editor" rgb:- 2>/dev/null | md5sum)"
verdict "a real press on the VCF - Frequency track changes what the editor shows" "" \
    test "$before" != "$after"
verdict "MusE is still running after the press" "$(tail -n 5 "$work/muse.log")" kill -0 "$host_pid"
echo "muse editor: $passed passed, $failed failed"
((failed == 0))

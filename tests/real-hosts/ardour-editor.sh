#!/usr/bin/env bash
# The Linux module's editor in Ardour's GUI, on a virtual display with a JACK server of its
# own (dummy driver): a session with the module on an audio track and its editor window open,
# then real clicks through XTEST (xdotool) on the editor. What the module sends must leave the
# track's JACK MIDI port as the exact control changes (recorded with jack_midi_dump): a press
# on the VCF - Frequency track, a drag along it, and "Init Controller State" from the editor's
# own main menu.
#   tests/real-hosts/ardour-editor.sh [path/to/MorvaneController.so]
# Prints PASS or FAIL per check, the effEditIdle habits seen, then "ardour editor: N passed,
# N failed"; exits 1 on any failure.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
module="$(realpath -m "${1:-$repo/dist/MorvaneController.so}")"
readonly ardour_lib=/usr/lib/ardour7
readonly plugin_name="Morvane Controller v1.0.0"

work="$(mktemp -d)"
verdict_label="ardour editor"
source "$here/host-checks.sh"
trap end_host_session EXIT

[[ -x "$ardour_lib/ardour-vst-scanner" && -x /usr/bin/ardour ]] || give_up "Ardour 7 is installed"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
start_x11_session || give_up "a virtual display with a window manager"

# 256 frames: a processing call held up by the editor loses its block and the MIDI in it
# (at 1024 frames a 20 ms stall went unseen).
start_dummy_jack editor 256

# The session: the module on an audio track, made headless, then marked to reopen the
# module's editor window when the GUI loads it.
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -f "$module" >/dev/null 2>&1
output="$(LD_LIBRARY_PATH="$ardour_lib" ARDOUR_DLL_PATH="$ardour_lib" ARDOUR_CONFIG_PATH=/etc/ardour7 \
    VAMP_PATH="$ardour_lib/vamp" ARDOUR_DATA_PATH=/usr/share/ardour7 LXVST_PATH="$(dirname "$module")" \
    MORVANE_SESSION_DIR="$work/session" MORVANE_PLUGIN_NAME="$plugin_name" \
    timeout 120 "$ardour_lib/luasession" "$here/ardour_editor_session.lua" 2>&1)"
window_name="$(sed -n 's/^ardour-editor-session: \(P-[0-9]*-[0-9]*\)$/\1/p' <<<"$output")"
[[ -n "$window_name" ]] || give_up "a session with the module on a track" "$(tail -n 5 <<<"$output")"
sed -i "s|</Session>|<Extra><UI><Window name=\"$window_name\" visible=\"1\" x-off=\"200\" y-off=\"150\" custom-ui=\"1\"/></UI></Extra>\n</Session>|" \
    "$work/session/editor.ardour"

# No first-run wizard, and the engine starts on the JACK server without asking.
: >"$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

LXVST_PATH="$(dirname "$module")" /usr/bin/ardour --no-splash --no-announcements \
    "$work/session/editor.ardour" >"$work/ardour.log" 2>&1 &
host_pid=$!
# A notice that the session last ran on another device may come first: Return dismisses it.
plugin_window=""
for tick in $(seq 60); do
    plugin_window="$(xdotool search --name "$plugin_name" 2>/dev/null | head -n 1)"
    [[ -n "$plugin_window" ]] && break
    kill -0 "$host_pid" 2>/dev/null || break
    ((tick % 5 == 0)) && xdotool key Return
    sleep 1
done
[[ -n "$plugin_window" ]] || give_up "Ardour shows the module's editor window" "$(tail -n 10 "$work/ardour.log")"
sleep 2
editor="$(xwininfo -tree -id "$plugin_window" | awk '/ 400x362\+/ { print $1; exit }')"
verdict "Ardour shows the editor, 400x362, inside its plugin window \"$(xdotool getwindowname "$plugin_window")\"" \
    "$(xwininfo -tree -id "$plugin_window")" test -n "$editor"
[[ -n "$editor" ]] || give_up "the editor window is found"

jack_midi_dump -a "morvane-dump-$$" >"$work/dump.txt" 2>&1 &
helper_pid=$!
for _ in $(seq 50); do jack_lsp | grep -q "morvane-dump-$$" && break; sleep 0.1; done
jack_connect "ardour:morvane/midi_out 1" "morvane-dump-$$:input"
sleep 1
dumped() { awk 'NF >= 4 { print toupper($2 " " $3 " " $4) }' "$work/dump.txt"; }

xdotool windowactivate --sync "$plugin_window" 2>/dev/null
xdotool mousemove --window "$editor" 275 194 click 1
sleep 1
verdict "a real press on the VCF - Frequency track leaves Ardour's MIDI port as B0 30 40" \
    "$(dumped)" test "$(dumped)" == "B0 30 40"

xdotool mousemove --window "$editor" 300 194 mousedown 1 sleep 0.1 mousemove --window "$editor" 285 194 \
    sleep 0.1 mousemove --window "$editor" 245 194 sleep 0.1 mouseup 1
sleep 1
dragged="$(dumped | tail -n +2)"
values="$(sed -n 's/^B0 30 //p' <<<"$dragged" | while read -r hex; do echo $((16#$hex)); done)"
verdict "a drag along the track sends falling B0 30 values there" "$dragged" \
    bash -c '[[ $(wc -l <<<"$1") -ge 2 ]] && ! grep -qv "^B0 30 " <<<"$1" && sort -n -r -c <<<"$2"' \
    _ "$dragged" "$values"

before=$(dumped | wc -l)
xdotool mousemove --window "$editor" 20 10 click 1
sleep 3  # Ardour's window takes the focus back first; the menu takes the keys once it is up
xdotool key Down Down Return
# Init paces its 18 messages 1 ms apart; a busy machine may take a few seconds to pass them on.
for _ in $(seq 100); do (($(dumped | wc -l) >= before + 18)) && break; sleep 0.1; done
sleep 0.5
init="B0 28 18 B0 29 40 B0 2A 20 B0 2B 21 B0 2C 40 B0 2D 01 B0 2E 01 B0 2F 7F B0 30 7F B0 31 40"
init+=" B0 32 01 B0 33 7F B0 34 40 B0 35 01 B0 36 01 B0 37 21 B0 38 7F B0 39 00"
sent="$(dumped | tail -n +$((before + 1)) | tr '\n' ' ' | xargs)"
verdict "Init Controller State from the editor's own menu sends the 18 defaults through Ardour" \
    "$sent" test "$sent" == "$init"

verdict "Ardour is still running" "$(tail -n 5 "$work/ardour.log")" kill -0 "$host_pid"
echo "ardour editor: $passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# The CLAP plugin in qtractor, on a virtual display with a JACK server of its own, as a user
# meets it: the plugin lies in ~/.clap of a throwaway home folder (no CLAP_PATH), qtractor's
# plugin dialog finds it there, and sessions insert it on MIDI tracks. Three qtractor runs:
#   1. the plugin dialog of type CLAP scans ~/.clap; a clip's notes go through the plugin, whose
#      MIDI reaches the sequencer only through a MIDI Aux Send after it (a second track without
#      one shows that qtractor keeps plugin MIDI in the track's plugin chain); the editor opens
#      on a double click and a real press on the VCF - Frequency row sends its control change
#      and reaches qtractor as the parameter's value; File/Save keeps the plugin's state;
#   2. the saved session reopened: the editor shows the pressed value, and the panel sends its
#      values once as qtractor starts to process ("Transmit on project load");
#   3. a session with an automation curve on VCF - Frequency: playing it sends the curve's values.
# qtractor sends its tracks' MIDI to the ALSA sequencer, which this machine may lack: the shim
# qtractor-seq-shim.c stands in for it and notes every event qtractor sends.
#   tests/real-hosts/qtractor-clap.sh [path/to/MorvaneController.clap] [screenshot folder]
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
built_plugin="$(realpath -m "${1:-$repo/dist/MorvaneController.clap}")"
screenshots="${2:-}"
readonly plugin_name="Morvane Controller"
readonly editor_size=400x362
# Where the first track's plugin list shows the plugin, from the main window's top-left corner
# when openbox places it on the 1600x1200 display; where the editor shows VCF - Frequency.
readonly plugin_item_x=184 plugin_item_y=183
readonly frequency_row_x=275 frequency_row_y=194
# The panel's channel 1 is the sequencer's channel 0; VCF - Frequency is control change 48.
readonly frequency_control="control 0 48"

work="$(mktemp -d)"
verdict_label="qtractor clap"
source "$here/host-checks.sh"
trap end_host_session EXIT
started=$SECONDS

command -v qtractor >/dev/null || give_up "qtractor is installed"
[[ -f "$built_plugin" ]] || give_up "the plugin is built ($built_plugin)"
cc -shared -fPIC -O2 -o "$work/seq-shim.so" "$here/qtractor-seq-shim.c" -ldl 2>"$work/cc.log" \
    || give_up "the sequencer shim builds" "$(cat "$work/cc.log")"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
unset CLAP_PATH
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$HOME/.clap"
chmod 700 "$XDG_RUNTIME_DIR"
plugin="$HOME/.clap/MorvaneController.clap"
cp "$built_plugin" "$plugin"

# The plugin dialog opens on type CLAP (the fifth in its list).
mkdir -p "$XDG_CONFIG_HOME/rncbc.org"
printf '[Default]\nPluginType=4\n' >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
scan_cache="$XDG_CACHE_HOME/Qtractor/qtractor_clap_scan.cache"

start_x11_session || give_up "a virtual display with a window manager"
# 256 frames: a processing call held up by the editor loses its block and the MIDI in it.
start_dummy_jack qtractor-clap 256

# --- Session files. Two notes per clip, 100 velocity, a beat apart, in a 960-ticks-per-beat
# MIDI file; at qtractor's default 120 beats per minute a beat is 0.5 s.
midi_file() {  # midi_file TRACK-BYTES: a one-track MIDI file around the track's events
    local events="$1\x00\xff\x2f\x00"
    local length
    length=$(printf "$events" | wc -c)
    printf "MThd\x00\x00\x00\x06\x00\x00\x00\x01\x03\xc0MTrk\x00\x00\x00\\x$(printf '%02x' "$length")$events"
}
two_notes() {  # two_notes KEY KEY (hex)
    midi_file "\x00\x90\x$1\x64\x83\x60\x80\x$1\x00\x83\x60\x90\x$2\x64\x83\x60\x80\x$2\x00"
}
two_notes 3c 40 >"$work/notes-60-64.mid"
two_notes 43 47 >"$work/notes-67-71.mid"
# The curve: VCF - Frequency (as control change 1 of the curve file, 0..127 over the
# parameter's range 1..127) at 127, then 0, 64 and 127 again a beat apart: the panel takes
# 1, 64 (1 + 64 / 127 × 126 = 64.5, in whole steps) and 127.
midi_file "\x00\xb0\x01\x7f\x87\x40\xb0\x01\x00\x87\x40\xb0\x01\x40\x87\x40\xb0\x01\x7f" >"$work/curve.mid"

clap_plugin() {  # clap_plugin [MORE-XML]
    echo "<plugin type=\"CLAP\"><filename>$plugin</filename><index>0</index><activated>1</activated>${1:-}</plugin>"
}
readonly aux_send='<plugin type="AuxSend"><index>0</index><label>MidiAuxSend</label><activated>1</activated><configs><config key="midiBusName">Master</config></configs></plugin>'
midi_track() {  # midi_track NAME CLIP-FILE PLUGINS-XML
    cat <<TRACK
  <track name="$1" type="midi">
   <properties><input-bus>Master</input-bus><output-bus>Master</output-bus><midi-channel>0</midi-channel></properties>
   <clips>
    <clip name="notes">
     <properties><name>notes</name><start>0</start><offset>0</offset><length>96000</length></properties>
     <midi-clip><filename>$2</filename><track-channel>0</track-channel></midi-clip>
    </clip>
   </clips>
   <plugins>$3</plugins>
  </track>
TRACK
}
# Transport mode none: qtractor then starts from 0 on every run instead of following the JACK
# transport, which keeps its position from the previous run.
session_file() {  # session_file FILE TRACKS-XML
    cat >"$1" <<SESSION
<!DOCTYPE qtractorSession>
<session version="0.9.31" name="morvane">
 <properties><directory>$work</directory><sample-rate>48000</sample-rate></properties>
 <devices><audio-engine><audio-control><transport-mode>none</transport-mode></audio-control></audio-engine></devices>
 <tracks>
$2
 </tracks>
</session>
SESSION
}

# --- Driving qtractor.
window_named() {  # prints the first window whose name matches the pattern $1
    local window
    for window in $(xdotool search --name . 2>/dev/null); do
        [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == $1 ]] && { echo "$window"; return; }
    done
}
main_window=""
start_qtractor() {  # start_qtractor SESSION SEQUENCER-LOG
    : >"$2"
    MORVANE_SEQ_LOG="$2" LD_PRELOAD="$work/seq-shim.so" qtractor "$1" >>"$work/qtractor.log" 2>&1 &
    host_pid=$!
    main_window=""
    for _ in $(seq 60); do
        main_window="$(window_named "*/$(basename "$1")* — Qtractor")"
        [[ -n "$main_window" ]] && break
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.5
    done
    [[ -n "$main_window" ]] || give_up "qtractor opens $(basename "$1")" "$(tail -n 10 "$work/qtractor.log")"
    sleep 2
}
quit_qtractor() {
    stop_host "$host_pid"
    wait "$host_pid" 2>/dev/null
    host_pid=""
}
key_to_qtractor() {
    timeout 5 xdotool windowactivate --sync "$main_window" 2>/dev/null
    xdotool key "$1"
}
roll() {  # roll SECONDS: the transport plays from where it stands
    key_to_qtractor space
    sleep "$1"
    key_to_qtractor space
    sleep 0.5
}
save_session() {  # save_session FILE: File/Save, waiting until qtractor rewrote the file
    local before
    before="$(stat -c %Y.%s "$1")"
    sleep 1  # a new modification time
    key_to_qtractor ctrl+s
    for _ in $(seq 50); do
        [[ "$(stat -c %Y.%s "$1")" != "$before" ]] && { sleep 0.5; return 0; }
        sleep 0.2
    done
    return 1
}
plugin_window="" editor=""
open_editor() {  # a double click on the first track's plugin opens its window
    plugin_window="" editor=""
    for _ in $(seq 3); do
        timeout 5 xdotool windowactivate --sync "$main_window" 2>/dev/null
        xdotool mousemove --window "$main_window" "$plugin_item_x" "$plugin_item_y" click --repeat 2 --delay 80 1
        for _ in $(seq 10); do
            plugin_window="$(window_named "$plugin_name - morvane — Qtractor")"
            [[ -n "$plugin_window" ]] && break 2
            sleep 0.5
        done
    done
    [[ -n "$plugin_window" ]] || return 1
    sleep 2
    editor="$(xwininfo -children -id "$plugin_window" | awk '/^ +0x[0-9a-f]+ / { print $1; exit }')"
    [[ -n "$editor" ]]
}
editor_size_now() { xwininfo -id "$editor" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
editor_picture() { timeout 10 import -window "$editor" rgb:- 2>/dev/null | md5sum; }
close_editor() {  # closes the plugin's window as its close button does
    timeout 5 xdotool windowactivate --sync "$plugin_window" 2>/dev/null
    xdotool key alt+F4
    for _ in $(seq 25); do xwininfo -id "$plugin_window" >/dev/null 2>&1 || return 0; sleep 0.2; done
    return 1
}
# The value of a parameter in a session qtractor saved: <param index="N" name="NAME">VALUE</param>.
saved_param() {  # saved_param FILE NAME [index]
    local line
    line="$(grep -F "name=\"$2\"" "$1" | head -n 1)"
    if [[ "${3:-}" == index ]]; then sed -n 's/.*index="\([0-9]*\)".*/\1/p' <<<"$line"; else sed -n 's:.*>\(.*\)</param>.*:\1:p' <<<"$line"; fi
}
values_of() {  # values_of LOG "control 0 48": the values of those control changes, in order
    awk -v prefix="$2 " 'index($0, prefix) == 1 { printf "%s%s", sep, $4; sep = " " }' "$1"
}
panel_controls() {  # the panel's control changes in a log: "NUMBER VALUE" on channel 0, 40..57
    awk '$1 == "control" && $2 == 0 && $3 >= 40 && $3 <= 57 { print $3, $4 }' "$1"
}

# --- 1. A clip through the plugin, the editor, a press, File/Save.
session="$work/morvane.qtr"
session_file "$session" "$(midi_track morvane "$work/notes-60-64.mid" "$(clap_plugin)$aux_send")
$(midi_track without-aux-send "$work/notes-67-71.mid" "$(clap_plugin)")"
start_qtractor "$session" "$work/run1.log"
# The plugin list's context menu: "Add Plugin..." opens the dialog, which scans the CLAP folders
# and keeps what it found in its cache, one line per plugin as its scanning helper prints it.
timeout 5 xdotool windowactivate --sync "$main_window" 2>/dev/null
xdotool mousemove --window "$main_window" "$plugin_item_x" "$plugin_item_y" click 3
sleep 1
xdotool key Down Return
for _ in $(seq 60); do grep -qF "|$plugin|" "$scan_cache" 2>/dev/null && break; sleep 0.5; done
line="$(grep "^CLAP|$plugin_name|" "$scan_cache" 2>/dev/null | grep -F "|$plugin|" | head -n 1)"
echo "qtractor clap: qtractor's CLAP scan: ${line:-nothing}"
# CLAP|name|audio in:out|MIDI in:out|parameters in:out|flags|file|index|id
IFS='|' read -r -a fields <<<"$line"
verdict "qtractor's plugin dialog finds \"$plugin_name\" in ~/.clap" "$(cat "$scan_cache" 2>/dev/null)" \
    test "${fields[6]:-}" = "$plugin"
verdict "with 2 audio inputs and outputs, 1 MIDI input and output" "" test "${fields[2]:-}|${fields[3]:-}" = "2:2|1:1"
verdict "19 automatable parameters" "" test "${fields[4]:-}" = "19:0"
verdict "and an editor" "" grep -q ',GUI,' <<<",${fields[5]:-},"
xdotool key Escape
sleep 0.5

roll 3
through="$(grep '^note-o' "$work/run1.log" | tr '\n' ',')"
echo "qtractor clap: the sequencer got: $(grep -E '^(note|control)' "$work/run1.log" | tr '\n' ',')"
verdict "the clip's notes come out of the plugin and through the MIDI Aux Send to the Master bus" \
    "$through" test "$through" = "note-on 0 60 100,note-off 0 60 0,note-on 0 64 100,note-off 0 64 0,"
verdict "without the Aux Send, qtractor keeps the plugin's MIDI in the track's plugin chain" "$through" \
    bash -c '! grep -Eq "^note-o[nf]+ 0 (67|71) " "$1" && grep -q "^note 0 67 100" "$1"' _ "$work/run1.log"

if open_editor; then
    verdict "a double click opens the editor, $editor_size, in qtractor's window \"$(xdotool getwindowname "$plugin_window")\"" \
        "$(xwininfo -tree -id "$plugin_window")" test "$(editor_size_now)" = "$editor_size"
    before="$(editor_picture)"
    : >"$work/run1.log"
    key_to_qtractor space
    sleep 0.5
    timeout 5 xdotool windowactivate --sync "$plugin_window" 2>/dev/null
    xdotool mousemove --window "$editor" "$frequency_row_x" "$frequency_row_y" click 1
    sleep 1
    after="$(editor_picture)"
    if [[ -n "$screenshots" ]]; then
        mkdir -p "$screenshots"
        # qtractor's main window with its title bar, the editor's window on top of it.
        read -r x y width height < <(xwininfo -id "$main_window" | awk '/Absolute upper-left X/ { x = $4 }
            /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
        import -window root -crop "$((width + 2))x$((height + 21))+$((x - 1))+$((y - 20))" +repage \
            "$screenshots/qtractor-clap.png" 2>/dev/null
    fi
    key_to_qtractor space
    pressed="$(values_of "$work/run1.log" "$frequency_control")"
    echo "qtractor clap: after the press the sequencer got: $(grep -E '^(note|control)' "$work/run1.log" | tr '\n' ',')"
    verdict "a real press on the VCF - Frequency row changes the editor" "" test "$before" != "$after"
    verdict "and sends control change 48 once, through the Aux Send (${pressed:-nothing})" "" \
        grep -Eqx '[0-9]+' <<<"$pressed"
    # The editor draws the row last pressed highlighted: the picture to compare with the
    # reopened session's is that of the editor opened anew.
    close_editor && open_editor && pressed_picture="$(editor_picture)"
else
    verdict "a double click on the plugin opens its editor" "$(tail -n 10 "$work/qtractor.log")" false
fi
# qtractor saves only a modified session: the press made it one.
save_session "$session"
verdict "qtractor inserted the plugin on both tracks and saves their 19 parameters (and the Aux Send's one)" \
    "$(grep -A3 'type="CLAP"' "$session")" test "$(grep -c '<param ' "$session")" -eq 39
frequency_index="$(saved_param "$session" "VCF - Frequency" index)"
echo "qtractor clap: qtractor's index of VCF - Frequency: ${frequency_index:-none}"
saved_frequency="$(saved_param "$session" "VCF - Frequency")"
verdict "qtractor takes the press as the parameter's value (saved: ${saved_frequency:-none})" "" \
    test -n "${pressed:-}" -a "${saved_frequency:-x}" = "${pressed:-y}"
verdict "File/Save keeps the plugin's state in the session" "" \
    test "$(grep -c '<config key="state">' "$session")" -eq 2
verdict "qtractor is still running" "$(tail -n 5 "$work/qtractor.log")" kill -0 "$host_pid"
quit_qtractor

# --- 2. The saved session reopened.
start_qtractor "$session" "$work/run2.log"
roll 1.5
sent="$(panel_controls "$work/run2.log")"
echo "qtractor clap: on reopening the panel sent: $(tr '\n' ',' <<<"$sent")"
verdict "as qtractor processes, the reopened panel sends each of its 18 values once" "$sent" \
    test "$(cut -d' ' -f1 <<<"$sent" | sort -u | wc -l)|$(grep -c . <<<"$sent")" = "18|18"
verdict "VCF - Frequency among them with the pressed value" "$sent" \
    test -n "${pressed:-}" -a "$(values_of "$work/run2.log" "$frequency_control")" = "${pressed:-x}"
if open_editor; then
    verdict "the reopened session's editor shows the panel as it was after the press" "" \
        test "$(editor_picture)" = "${pressed_picture:-none}"
else
    verdict "a double click on the reopened plugin opens its editor" "$(tail -n 10 "$work/qtractor.log")" false
fi
quit_qtractor

# --- 3. Automation.
if [[ -n "$frequency_index" ]]; then
    automated="$work/automation.qtr"
    curve="<curve-file><curve-items><curve-item index=\"$frequency_index\" mode=\"Hold\" name=\"VCF - Frequency\">
 <type>CONTROLLER</type><channel>0</channel><param>1</param><mode>Hold</mode><process>1</process>
 <capture>0</capture><locked>0</locked><logarithmic>0</logarithmic><color>#800000</color>
</curve-item></curve-items><filename>$work/curve.mid</filename><current>$frequency_index</current></curve-file>"
    session_file "$automated" "$(midi_track morvane "$work/notes-60-64.mid" "$(clap_plugin "$curve")$aux_send")"
    start_qtractor "$automated" "$work/run3.log"
    roll 2.5
    automation="$(values_of "$work/run3.log" "$frequency_control")"
    verdict "qtractor's automation curve moves VCF - Frequency: control change 48 sends 1, 64, 127 (got: ${automation:-nothing})" \
        "$(grep -E '^(note|control)' "$work/run3.log")" test "$automation" = "1 64 127"
    quit_qtractor
else
    verdict "qtractor's automation curve moves VCF - Frequency" "its index in qtractor is unknown: no saved session" false
fi

echo "qtractor clap: took $((SECONDS - started)) s"
echo "qtractor clap: $passed passed, $failed failed"
((failed == 0))

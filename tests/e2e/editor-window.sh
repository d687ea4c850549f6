#!/usr/bin/env bash
# The Windows editor window end to end: the project's Windows host opens the module's editor
# as a child of its own top-level window under Wine on a virtual display, and works it with
# real input (SendInput from a second thread, through Wine's input path) as a user would:
# slider drags, wheel, double clicks, typed values, the main menu and its commands with the
# real popup menu, file dialogs and message box, the corner handle, keys for the host.
#   tests/e2e/editor-window.sh HOST.exe MODULE.dll [SCREENSHOT_FOLDER]
# Screenshots of the window at scales 1, 2.5 and 0.7, and with the main menu open, land in
# SCREENSHOT_FOLDER (default build/screenshots). Prints PASS or FAIL per check and the
# measured figures, then "wine editor: N passed, N failed"; exits 1 on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# >= 2)) || { echo "usage: $0 HOST.exe MODULE.dll [SCREENSHOT_FOLDER]" >&2; exit 2; }
host=$(realpath "$1")
module=$(realpath "$2")
shots=$(realpath -m "${3:-$here/../../build/screenshots}")
mkdir -p "$shots"

work=$(mktemp -d)
source "$here/../../scripts/lib/wine-session.sh"
host_pid=""
cleanup() {
    [[ -n "$host_pid" ]] && kill "$host_pid" 2>/dev/null
    stop_wine_session
    rm -rf "$work"
}
trap cleanup EXIT
start_wine_session

# The host runs from a folder of its own: crash dumps land next to its executable.
cp "$host" "$module" "$work/"
host_exe=$work/$(basename "$host")
module_dll=$work/$(basename "$module")

# First use on this machine: no scale settings yet.
settings_root=$(find "$WINEPREFIX/drive_c/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -n 1)
rm -rf "$settings_root/AppData/Local/Brackenmoor"
# The program file goes into a folder whose name no ANSI code page holds: paths travel as UTF-8
# through the editor and as UTF-16 through the dialogs and the file functions.
rm -rf "$WINEPREFIX/drive_c/morvane-e2e"
files_folder=$WINEPREFIX/drive_c/morvane-e2e/Звук-音
mkdir -p "$files_folder"
program_file='C:\morvane-e2e\Звук-音\state.fxp'

passed=0
failed=0
pass() { echo "PASS [wine editor] $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL [wine editor] $1"
    [[ -n "${2:-}" ]] && sed 's/^/    /' <<<"$2"
    failed=$((failed + 1))
}
verdict() {  # verdict NAME OUTPUT CONDITION...: PASS when the condition command succeeds
    local name=$1 output=$2
    shift 2
    if "$@"; then pass "$name"; else fail "$name" "$output"; fi
}

# ---- The host, driven one command at a time ----
# Its pipes work in this shell and in command substitutions, not in pipelines: capture first.
coproc HOST { cd "$work" && exec wine "$host_exe" "$module_dll" --script - 2>"$work/host.err"; }
host_pid=$HOST_PID
run() {  # run LINE...: sends the lines, prints what the host answered to them
    local line mark="m$BASHPID-$RANDOM"
    for line in "$@"; do echo "$line" >&"${HOST[1]}"; done
    echo "editor mark $mark" >&"${HOST[1]}"
    while IFS= read -t 120 -r line <&"${HOST[0]}"; do
        line=${line%$'\r'}
        echo "$line" >>"$work/host.log"
        [[ "$line" == "mark: $mark" ]] && return 0
        [[ "$line" == "> editor mark $mark" ]] && continue
        echo "$line"
    done
    echo "the host stopped answering"
    return 1
}
# The MIDI the module sent since the last log, one message per line ("B0 30 40").
midi_of() { sed -n 's/^midi [0-9]*: +[0-9.]* ms //p' <<<"$1"; }
smallest_gap_of() { sed -n 's/.*smallest gap \([0-9.]*\) ms.*/\1/p' <<<"$1"; }
scale_file() { cat "$settings_root"/AppData/Local/Brackenmoor/*/GuiScale.ini 2>/dev/null; }
screen_area() {  # the host window's client area on the screen, as WxH+X+Y
    local area
    area=$(run "editor screen-area")
    sed -n 's/^editor screen-area: //p' <<<"$area"
}
screenshot() {  # screenshot NAME [AREA]: the host window's client area, as on the screen
    import -window root -crop "${2:-$(screen_area)}" +repage "$shots/$1.png" 2>/dev/null
}
menu() {  # menu STEP...: opens "Main Menu", takes the input steps, then logs the MIDI
    run "editor input click:20,10 wait-menu $*" "editor midi-log"
}
save_item="key:Down key:Down key:Down key:Down key:Return"
load_item="key:Down key:Down key:Down key:Return"
into_file_dialog="wait-dialog type:$program_file key:Return"

# ---- Opening ----
out=$(run "open" "editor open" "editor size")
verdict "the editor opens as a child of the host's window at 400x362" "$out" \
    grep -q "^editor size: host client 400x362, editor 400x362" <<<"$out"
screenshot editor-scale-1
verdict "the settings file is made at first use with the scale 1" "$(scale_file)" \
    test "$(scale_file)" == $'[gui]\nguiscale=1'

# ---- The "VCF - Frequency" row (design rows 187 to 202, its track line at y = 194) ----
track=$(run "editor longest-run 194")
track=$(sed -n 's/^editor longest-run y=194: \([0-9]*-[0-9]*\)$/\1/p' <<<"$track")
if [[ -z "$track" ]]; then
    fail "the track of VCF - Frequency is drawn on row 194" "$(tail -n 5 "$work/host.log")"
    track=220-328
fi
track_left=${track%-*}
track_right=${track#*-}
middle=$(((track_left + track_right) / 2))

out=$(run "editor input drag:$((track_right - 5)),194,$middle,194" "editor midi-log")
messages=$(midi_of "$out")
values=$(sed -n 's/^B0 30 //p' <<<"$messages" | while read -r hex; do echo $((16#$hex)); done)
verdict "a drag of the handle to the middle of the track sends B0 30 xx falling to B0 30 40" "$out" \
    bash -c '[[ -n "$1" && "$(tail -n 1 <<<"$1")" == "B0 30 40" ]] && ! grep -qv "^B0 30 " <<<"$1" &&
             sort -n -r -c <<<"$2"' _ "$messages" "$values"

out=$(run "editor input ctrl-wheel:$middle,194,1" "editor midi-log")
verdict "a wheel step up with Ctrl adds 5: B0 30 45" "$out" test "$(midi_of "$out")" == "B0 30 45"

out=$(run "editor input dblclick:50,194" "editor midi-log")
verdict "a double click resets the row to its default: B0 30 7F" "$out" \
    test "$(midi_of "$out")" == "B0 30 7F"

out=$(run "editor input click:$((track_right + 10)),194 wait:200 type:-5 key:Return" "editor pump 100" \
    "editor midi-log")
verdict "a click on the value text opens the entry; -5 and Enter give 1: B0 30 01" "$out" \
    test "$(midi_of "$out")" == "B0 30 01"

# Pasted text meets the same filter as typed text: only the digits of "1x0y0z" reach the
# field, which then holds 100; with the letters it would commit as the lowest value.
out=$(run "editor clipboard 1x0y0z" \
    "editor input click:$((track_right + 10)),194 wait:200 key:Shift+Insert key:Return" "editor pump 100" \
    "editor midi-log")
verdict "Shift+Insert of 1x0y0z into the entry gives 100: B0 30 64" "$out" \
    test "$(midi_of "$out")" == "B0 30 64"
out=$(run "editor clipboard a6b4c" \
    "editor input click:$((track_right + 10)),194 wait:200 rclick:$((track_right + 12)),194 wait-menu key:P key:Return" \
    "editor pump 100" "editor midi-log")
verdict "the entry's context menu pastes a6b4c as 64: B0 30 40" "$out" \
    test "$(midi_of "$out")" == "B0 30 40"

# A host that destroys its window without effEditClose and opens the editor again: the value
# entry that was open is dropped, not applied later with an empty text (which would read as 0
# and send B0 30 01). The row is at 64 first, so a click on the middle of its track sends
# nothing and the double click on its name sends only the default.
run "editor input click:$middle,194" "editor midi-log" >/dev/null
out=$(run "editor input click:$((track_right + 10)),194 wait:200" "editor lose-window" "editor open" \
    "editor input click:$middle,194 dblclick:50,194" "editor midi-log")
verdict "an entry left open when the host destroyed its window is dropped, not applied" \
    "$out" test "$(midi_of "$out")" == "B0 30 7F"

# ---- Main menu ----
init_messages="B0 28 18
B0 29 40
B0 2A 20
B0 2B 21
B0 2C 40
B0 2D 01
B0 2E 01
B0 2F 7F
B0 30 7F
B0 31 40
B0 32 01
B0 33 7F
B0 34 40
B0 35 01
B0 36 01
B0 37 21
B0 38 7F
B0 39 00"
out=$(menu key:Down key:Down key:Return)
gap=$(smallest_gap_of "$out")
verdict "Init Controller State sends the 18 defaults in order" "$out" \
    test "$(midi_of "$out")" == "$init_messages"
verdict "its messages are at least 1 ms apart (smallest gap $gap ms)" "$out" \
    awk -v gap="$gap" 'BEGIN { exit !(gap != "" && gap >= 1.0) }'
echo "figure: Init Controller State under Wine: $(sed -n 's/^editor midi-log: //p' <<<"$out")"

out=$(run "editor input click:$middle,194" "editor midi-log")
verdict "a click in the middle of the track sets 64: B0 30 40" "$out" \
    test "$(midi_of "$out")" == "B0 30 40"
out=$(menu $save_item $into_file_dialog)
bytes_of() { od -A n -t x1 -j "$1" -N "$2" "$files_folder/state.fxp" 2>/dev/null | tr -s ' \n' ' ' | xargs; }
# "CcnK", 144 bytes follow, "FxCk", version 1, 'Ipef', version 10000, 24 parameters, no name.
expected_header="43 63 6e 4b 00 00 00 90 46 78 43 6b 00 00 00 01 49 70 65 66 00 00 27 10 00 00 00 18"
expected_header+=$(printf ' 00%.0s' {1..28})
verdict "Save Controller State via the dialog (folder Звук-音): 152 bytes, fxp header, no MIDI" "$out" \
    bash -c '[[ "$(stat -c %s "$1" 2>/dev/null)" == 152 && "$2" == "$3" && -z "$4" ]]' \
    _ "$files_folder/state.fxp" "$(bytes_of 0 56)" "$expected_header" "$(midi_of "$out")"
verdict "the saved file holds 0.5 for VCF - Frequency (3F 00 00 00 at offset 104)" "$out" \
    test "$(bytes_of 104 4)" == "3f 00 00 00"

run "editor input dblclick:50,194" "editor midi-log" >/dev/null
out=$(menu $load_item $into_file_dialog)
verdict "Load Controller State reads the file back and transmits it (B0 30 40 ninth)" "$out" \
    test "$(midi_of "$out")" == "$(sed '9s/.*/B0 30 40/' <<<"$init_messages")"

out=$(menu key:Down key:Return; run "editor topmost")
verdict "Always on top puts the host's top-level window in the topmost band" "$out" \
    grep -q "^editor topmost: yes" <<<"$out"
out=$(menu key:Down key:Return; run "editor topmost")
verdict "picking it again takes the window out of the topmost band" "$out" \
    grep -q "^editor topmost: no" <<<"$out"

# Another editor in the same top-level window (stood in for by the host) puts the window in
# the topmost band: this editor's mark shows it, and its command takes the window out again.
out=$(run "editor set-topmost yes"; menu read-menu key:Escape)
verdict "the mark of Always on top shows the band another editor put the window in" "$out" \
    grep -qxF "menu item: Always on top (checked)" <<<"$out"
out=$(menu key:Down key:Return; run "editor topmost")
verdict "and picking it takes the window out of the topmost band" "$out" \
    grep -q "^editor topmost: no" <<<"$out"
out=$(menu read-menu key:Escape)
verdict "after which the mark is cleared" "$out" \
    grep -qxF "menu item: Always on top (not checked)" <<<"$out"

# The main menu as it opens; the picture is taken while the popup waits for a key.
area=$(screen_area)
(sleep 1.5 && screenshot editor-main-menu "$area") &
run "editor input click:20,10 wait-menu wait:2500 key:Escape" >/dev/null
wait $!

# The host writes line feeds and tabs of dialog texts as \n and \t.
about_text="Brackenmoor's Morvane Controller v1.0.0\\n\\nVersion:\\t\\t1.0.0 (Jan 30 2019)\\n\\n"
about_text+="Coded by: \\tBrackenmoor\\n\\t\\thttps://brackenmoor.example/morvane\\n"
about_text+="\\t\\tmorvane@brackenmoor.example\\n\\nCopyright (C) 2019 Brackenmoor. All rights reserved."
out=$(menu key:A read-dialog key:Return)
# Wine's message box does not apply MB_TOPMOST (only MB_SYSTEMMODAL makes it topmost), so the
# band it lands in is reported, not checked; the native tests check the flags the module asks for.
verdict "&About shows the About text in a box owned by the top-level window" "$out" \
    bash -c 'grep -qxF "dialog caption: Brackenmoor'"'"'s Morvane Controller v1.0.0" <<<"$1" &&
             grep -qxF "dialog owner: the editor'"'"'s top-level window" <<<"$1" &&
             grep -qxF "dialog text: $2" <<<"$1"' _ "$out" "$about_text"
echo "note: the About box under Wine: $(grep '^dialog topmost' <<<"$out")"

# ---- Keys the editor does not use go to the host ----
out=$(run "editor input click:200,10 key:K")
verdict "a key pressed in the editor reaches the host's top-level window" "$out" \
    bash -c 'grep -qx "host window: key down 0x4B" <<<"$1" &&
             grep -qx "host window: key up 0x4B" <<<"$1"' _ "$out"

# ---- The corner handle ----
out=$(run "editor input drag:392,354,952,953,12" "editor size")
verdict "dragging the corner handle to (952, 953) resizes the host's window to 1000x905" "$out" \
    grep -q "^editor size: host client 1000x905, editor 1000x905" <<<"$out"
verdict "the new scale 2.5 is in GuiScale.ini" "$(scale_file)" test "$(scale_file)" == $'[gui]\nguiscale=2.5'
screenshot editor-scale-2.5
out=$(run "editor repaint-timing 50")
echo "figure: $(sed -n 's/^editor repaint-timing: //p' <<<"$out")"

out=$(run "editor close" "editor open" "editor size")
verdict "the editor opened again opens at the stored scale, 1000x905" "$out" \
    grep -q "^editor size: host client 1000x905, editor 1000x905" <<<"$out"

# The host made a new top-level window for the new editor: "Always on top" must move that one.
out=$(menu key:Down key:Return; run "editor topmost")
verdict "after reopening in a new host window, Always on top moves the new window" "$out" \
    grep -q "^editor topmost: yes" <<<"$out"
menu key:Down key:Return >/dev/null

out=$(run "editor input drag:980,885,260,260,12" "editor size")
verdict "dragging the handle far in stops at the smallest scale 0.7, 280x253" "$out" \
    grep -q "^editor size: host client 280x253, editor 280x253" <<<"$out"
verdict "the scale 0.7 is in GuiScale.ini" "$(scale_file)" test "$(scale_file)" == $'[gui]\nguiscale=0.7'
screenshot editor-scale-0.7

out=$(run "editor input dblclick:272,245" "editor size")
verdict "a double click on the handle returns to 400x362 and the scale 1" "$out" \
    bash -c 'grep -q "^editor size: host client 400x362, editor 400x362" <<<"$1" &&
             [[ "$2" == $'"'"'[gui]\nguiscale=1'"'"' ]]' _ "$out" "$(scale_file)"

# A host that puts the editor into a container child window and leaves resizing to the plugin:
# the editor grows its parent and the parent's parent by the same amount it grows.
out=$(run "editor close" "editor open nested ignore-size" "editor input drag:392,354,952,953,12" \
    "editor size")
verdict "in a container, with size requests ignored, the drag grows editor, container and window" \
    "$out" grep -q "^editor size: host client 1000x905, editor 1000x905, container 1000x905" <<<"$out"
out=$(run "editor input dblclick:980,885" "editor size")
verdict "and the double click on the handle shrinks all three back to 400x362" "$out" \
    grep -q "^editor size: host client 400x362, editor 400x362, container 400x362" <<<"$out"

out=$(run "editor close" "close")
exec {HOST[1]}>&-
wait "$host_pid"
status=$?
host_pid=""
verdict "the host closed the editor and the effect and ended with 0" "$(tail -n 20 "$work/host.err")" \
    test "$status" == 0

# ---- Crash dumps: written while an editor is open, and the host's own handler still runs ----
crash_run() {  # crash_run LINE...: a host process that crashes after the lines
    rm -f "$work"/*.dmp
    printf '%s\n' "editor install-crash-handler" "open" "$@" "editor crash" |
        (cd "$work" && timeout 60 wine "$host_exe" "$module_dll" --script - 2>/dev/null) | tr -d '\r'
}
out=$(crash_run "editor open")
dump=$(ls "$work" | grep -E "^$(basename "$host_exe" .exe)_[0-9]{8}_[0-9]{6}\.dmp$")
verdict "a crash with the editor open writes a dump next to the host and runs the host's handler" \
    "$out" bash -c '[[ -n "$1" && "$(head -c 4 "$2/$1")" == MDMP ]] &&
                    grep -q "^host crash handler: exception 0xC0000005" <<<"$3"' _ "$dump" "$work" "$out"
out=$(crash_run "editor open" "editor close")
verdict "after the editor closed, the host's handler is back in front and no dump is written" \
    "$out" bash -c '! ls "$1"/*.dmp >/dev/null 2>&1 && grep -q "^host crash handler: exception" <<<"$2"' \
    _ "$work" "$out"

echo "screenshots: $shots/editor-scale-1.png, editor-scale-2.5.png, editor-scale-0.7.png, editor-main-menu.png"
echo "wine editor: $passed passed, $failed failed"
((failed == 0))

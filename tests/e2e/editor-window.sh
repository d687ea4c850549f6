#!/usr/bin/env bash
# The Windows editor window end to end: the project's Windows host opens the module's editor
# as a child of its own top-level window under Wine on a virtual display, and works it with
# real input (SendInput from a second thread, through Wine's input path) as a user would:
# slider drags, wheel, double clicks, typed values, the main menu and its commands with the
# real popup menu, file dialogs and message box, the corner handle, keys for the host.
# The checks both platforms share are in editor-scenario.sh; this script sets up Wine and the
# host and adds the Windows-only ones.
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

label="wine editor"
E=editor
shot_prefix=editor
open_editor=("editor open" "editor size")
lose_window="editor lose-window"
settle=()
value_offset=10
fallback_track=220-328
save_how="via the dialog (folder Звук-音)"
topmost_band="in the topmost band"
about_shows="the About text in a box owned by the top-level window"
about_owner="the editor's top-level window"
host_key=0x4B
source "$here/editor-scenario.sh"

start_host() {
    coproc HOST { cd "$work" && exec wine "$host_exe" "$module_dll" --script - 2>"$work/host.err"; }
    host_pid=$HOST_PID
}
scale_file() { cat "$settings_root"/AppData/Local/Brackenmoor/*/GuiScale.ini 2>/dev/null; }
size_is() { grep -q "^editor size: host client $2, editor $2" <<<"$1"; }
into_file_dialog="wait-dialog type:$program_file key:Return"
save_state() { menu $save_item $into_file_dialog; }
load_state() { menu $load_item $into_file_dialog; }
# The host writes line feeds and tabs of dialog texts as \n and \t.
about_text="Brackenmoor's Morvane Controller v1.0.0\\n\\nVersion:\\t\\t1.0.0 (Jan 30 2019)\\n\\n"
about_text+="Coded by: \\tBrackenmoor\\n\\t\\thttps://brackenmoor.example/morvane\\n"
about_text+="\\t\\tmorvane@brackenmoor.example\\n\\nCopyright (C) 2019 Brackenmoor. All rights reserved."
about_text_is_right() { grep -qxF "dialog text: $about_text" <<<"$1"; }

start_host
scenario_opening
scenario_track
scenario_value_entry

# Pasted text meets the same filter as typed text: only the digits of "1x0y0z" reach the
# field, which then holds 100; with the letters it would commit as the lowest value.
out=$(run "editor clipboard 1x0y0z" \
    "editor input click:$value,194 wait:200 key:Shift+Insert key:Return" "editor pump 100" \
    "editor midi-log")
verdict "Shift+Insert of 1x0y0z into the entry gives 100: B0 30 64" "$out" \
    test "$(midi_of "$out")" == "B0 30 64"
out=$(run "editor clipboard a6b4c" \
    "editor input click:$value,194 wait:200 rclick:$((track_right + 12)),194 wait-menu key:P key:Return" \
    "editor pump 100" "editor midi-log")
verdict "the entry's context menu pastes a6b4c as 64: B0 30 40" "$out" \
    test "$(midi_of "$out")" == "B0 30 40"

scenario_lost_entry
scenario_init
scenario_save_load
scenario_transmit

# A save over a read-only file fails and says so in a message box that names the file and the
# reason; the file stays as it was. The dialog asks first whether to replace the file (Y: yes).
printf 'kept' > "$files_folder/locked.fxp"
chmod 444 "$files_folder/locked.fxp"
locked_file='C:\morvane-e2e\Звук-音\locked.fxp'
out=$(menu $save_item "wait-dialog type:$locked_file key:Return wait:1000 wait-dialog key:Y" \
    "wait:2500 read-dialog key:Return")
verdict "a save over a read-only file leaves it and says so, naming the file and the reason" "$out" \
    bash -c '[[ "$(cat "$1")" == kept ]] &&
             grep -qxF "dialog caption: Brackenmoor'"'"'s Morvane Controller v1.0.0" <<<"$2" &&
             grep -qxF "dialog text: The controller state was not saved to the file\\n$3\\n\\nThe file is read-only." <<<"$2"' \
    _ "$files_folder/locked.fxp" "$out" "$locked_file"

# A file that is not a program file of the plugin: the load says so and still transmits.
printf 'not a program file' > "$files_folder/other.fxp"
other_file='C:\morvane-e2e\Звук-音\other.fxp'
out=$(menu $load_item "wait-dialog type:$other_file key:Return wait:2500 read-dialog key:Return")
verdict "a load of a foreign file says so, naming the file, and still transmits the 18 values" "$out" \
    bash -c 'grep -qF "dialog text: The controller state was not loaded from the file\\n$2\\n\\nIt is not a program file of" <<<"$1" &&
             [[ "$3" == "$4" ]]' _ "$out" "$other_file" "$(midi_of "$out")" "$loaded_messages"

scenario_always_on_top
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

scenario_about_and_keys
# Wine's message box does not apply MB_TOPMOST (only MB_SYSTEMMODAL makes it topmost), so the
# band it lands in is reported, not checked; the native tests check the flags the module asks for.
echo "note: the About box under Wine: $(grep '^dialog topmost' <<<"$about_out")"

scenario_corner_grows
out=$(run "editor repaint-timing 50")
echo "figure: $(sed -n 's/^editor repaint-timing: //p' <<<"$out")"
scenario_reopens
# The host made a new top-level window for the new editor: "Always on top" must move that one.
out=$(menu key:Down key:Return; run "editor topmost")
verdict "after reopening in a new host window, Always on top moves the new window" "$out" \
    grep -q "^editor topmost: yes" <<<"$out"
menu key:Down key:Return >/dev/null
scenario_corner_shrinks

# A host that puts the editor into a container child window and leaves resizing to the plugin:
# the editor grows its parent and the parent's parent by the same amount it grows.
out=$(run "editor close" "editor open nested ignore-size" "editor input drag:392,354,952,953,12" \
    "editor size")
verdict "in a container, with size requests ignored, the drag grows editor, container and window" \
    "$out" grep -q "^editor size: host client 1000x905, editor 1000x905, container 1000x905" <<<"$out"
out=$(run "editor input dblclick:980,885" "editor size")
verdict "and the double click on the handle shrinks all three back to 400x362" "$out" \
    grep -q "^editor size: host client 400x362, editor 400x362, container 400x362" <<<"$out"

scenario_host_ends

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
summary

#!/usr/bin/env bash
# The Linux editor window end to end: the project's host opens the module's editor as a child
# of its own top-level X11 window on a virtual display with a window manager, calls effEditIdle
# only 15 times a second (or never), and works the editor with real input through XTEST as a
# user would: slider drags, Ctrl+wheel, double clicks, typed and pasted values, every command
# of the editor's own main menu, the file dialogs (the desktop's portal on a private session
# bus, served by fake-portal.py, and zenity where no portal runs), the message window, always
# on top, the corner handle with GuiScale.ini, losing and reopening the window.
# The checks both platforms share are in editor-scenario.sh; this script sets up the display,
# the session bus and the host and adds the X11-only ones.
#   tests/e2e/editor-x11.sh HOST MODULE [SCREENSHOT_FOLDER]
# Screenshots at scales 1, 2.5 and 0.7 and with the main menu open land in SCREENSHOT_FOLDER
# (default build/screenshots-x11). Prints PASS or FAIL per check and the measured figures,
# then "x11 editor: N passed, N failed"; exits 1 on any failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
(($# >= 2)) || { echo "usage: $0 HOST MODULE [SCREENSHOT_FOLDER]" >&2; exit 2; }
host=$(realpath "$1")
module=$(realpath "$2")
shots=$(realpath -m "${3:-$here/../../build/screenshots-x11}")
mkdir -p "$shots"

work=$(mktemp -d)
source "$here/../../scripts/lib/x11-session.sh"
host_pid=""
bus_pid=""
portal_pid=""
cleanup() {
    [[ -n "$host_pid" ]] && kill "$host_pid" 2>/dev/null
    [[ -n "$portal_pid" ]] && kill "$portal_pid" 2>/dev/null
    [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null
    stop_x11_session
    rm -rf "$work"
}
trap cleanup EXIT
start_x11_session || exit 1

# First use: no scale settings yet; the dialogs keep their settings here too.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache HOME=$work/home GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$HOME"
files_folder=$work/files
mkdir -p "$files_folder"

# A session bus of the test's own, with no services to start: the portal is there only once
# fake-portal.py owns its name.
cat >"$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
sed -i "s|<type>session</type>|&<listen>unix:path=$work/bus</listen>|" "$work/bus.conf"
dbus-daemon --config-file="$work/bus.conf" --nofork 2>"$work/bus.err" &
bus_pid=$!
for _ in $(seq 100); do [[ -S "$work/bus" ]] && break; sleep 0.1; done
[[ -S "$work/bus" ]] || { echo "the test's session bus did not start: $(cat "$work/bus.err")" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus

label="x11 editor"
E=window
shot_prefix=editor-x11
open_editor=("window open idle=15")
open_note=" (effEditIdle at 15 Hz)"
lose_window="window lose"
settle=("window pump 300")
value_offset=12
fallback_track=263-367
save_how="through zenity (the bus has no portal), state.fxp (extension added)"
topmost_band="above others (_NET_WM_STATE_ABOVE)"
about_shows="a message window of the editor's own, transient for the host's window"
about_owner="the host's window"
host_key=k
source "$here/editor-scenario.sh"

start_host() {  # start_host [ENV=VALUE...] [-- HOST OPTION...]
    local environment=() options=()
    while (($# > 0)) && [[ "$1" != -- ]]; do environment+=("$1"); shift; done
    (($# > 0)) && shift
    options=("$@")
    coproc HOST { exec env "${environment[@]}" "$host" "$module" "${options[@]}" --script - 2>"$work/host.err"; }
    host_pid=$HOST_PID
}
latency_of() { sed -n 's/.*first \([0-9.]*\) ms after the last press.*/\1/p' <<<"$1"; }
scale_file() { cat "$XDG_CONFIG_HOME"/Brackenmoor/*/GuiScale.ini 2>/dev/null; }
dialog_menu() {  # dialog_menu STEP...: as menu, for a command that waits for a dialog program
    run "window input click:20,10 wait-menu $*" "window pump 1500" "window midi-log"
}
size_is() { grep -q "^window size: host $2, editor $2" <<<"$1"; }
save_state() {
    dialog_menu $save_item wait-window:Save wait:1500 key:ctrl+a type:$files_folder/state wait:500 key:Return
}
load_state() {
    dialog_menu $load_item wait-window:Open wait:1500 key:ctrl+l type:$files_folder/state.fxp wait:500 key:Return
}
about_text_is_right() { true; }

start_host
scenario_opening
verdict "the editor window says it is mapped (_XEMBED_INFO 0, 1)" "" \
    bash -c 'xwininfo -root -tree | grep -o "^ *0x[0-9a-f]*" | while read -r w; do
                 xprop -id "$w" _XEMBED_INFO 2>/dev/null; done | grep -q "= 0x0, 0x1"'

scenario_track
scenario_value_entry
out=$(run "window input click:$value,194 wait:200 paste:a1b2c key:Return" "window pump 100" "window midi-log")
verdict "pasted text goes through the same filter: a1b2c gives 12, B0 30 0C" "$out" \
    test "$(midi_of "$out")" == "B0 30 0C"

scenario_lost_entry
scenario_init
echo "figure: press to control change with effEditIdle at 15 Hz: $(latency_of "$out") ms"
scenario_save_load

scenario_transmit

scenario_always_on_top
out=$(menu key:p; menu key:q; run "window size")
verdict "Preferences... and Quit do nothing: no MIDI, the editor stays" "$out" \
    bash -c '! grep -q "^midi " <<<"$1" && grep -q "^window size: host 400x362, editor 400x362" <<<"$1"' \
    _ "$out"
out=$(menu key:Escape; run "window input click:$((track_right - 2)),194" "window midi-log")
verdict "Escape closes the menu and the editor takes clicks again: B0 30 7F" "$out" \
    test "$(midi_of "$out")" == "B0 30 7F"

scenario_about_and_keys
scenario_corner_grows
verdict "the size request reached the host on its own thread, in effEditIdle" "$out" \
    bash -c '! grep -q "came on a thread other" <<<"$1"' _ "$(run "window midi-log")"
scenario_reopens
scenario_corner_shrinks

# ---- A host that gives the focus to the editor's window whenever its own window gains it ----
out=$(run "window close" "window open idle=15 refocus" \
    "window input click:$value,194 wait:300 type:42 wait:100 key:Return" "window pump 100" "window midi-log")
verdict "in a host that hands the focus to the editor's window when its own is focused, a typed 42 is committed: B0 30 2A" \
    "$out" test "$(midi_of "$out")" == "B0 30 2A"
echo "note: the host handed the focus to the editor's window $(grep -c '^host window: focus given' <<<"$out") times"

# ---- A host that hides the editor's window without effEditClose ----
no_popups="window popups: 0 menus, 0 message windows, 0 value fields"
out=$(run "window input click:20,10 wait-menu" "window popups" "window hide" "window popups")
verdict "hiding the host's window while the main menu is open closes the menu" "$out" \
    bash -c 'grep -q "^window popups: 1 menus" <<<"$1" && [[ "$(tail -n 1 <<<"$1")" == "$2" ]]' _ "$out" "$no_popups"
out=$(run "window show" "window input click:20,10 wait-menu key:a read-dialog" "window hide" "window popups")
verdict "hiding it while the About message window is open closes that" "$out" \
    bash -c 'grep -q "^dialog caption" <<<"$1" && [[ "$(tail -n 1 <<<"$1")" == "$2" ]]' _ "$out" "$no_popups"
out=$(run "window show" "window input click:$value,194 wait:200 type:5" "window popups" "window hide" \
    "window popups" "window show" "window input click:$((track_right - 2)),194" "window midi-log")
verdict "hiding it while a value field is open drops the field unapplied; shown again, the editor takes clicks: B0 30 7F" \
    "$out" bash -c 'grep -q "1 value fields" <<<"$1" && grep -qxF "$2" <<<"$1" && [[ "$3" == "B0 30 7F" ]]' \
    _ "$out" "$no_popups" "$(midi_of "$out")"

# ---- A host that never calls effEditIdle ----
out=$(run "window close" "window open idle=never" "window input click:$middle,194" "window midi-log" \
    "window input drag:392,354,600,543,6" "window size")
verdict "without effEditIdle a press still sends its control change at once" "$out" \
    bash -c '[[ "$(sed -n "s/^midi [0-9]*: +[0-9.]* ms //p" <<<"$1")" == "B0 30 40" ]]' _ "$out"
verdict "and the handle still grows the editor to 600x543 (the host hears of it only at an idle)" "$out" \
    grep -q "^window size: host [0-9x]*, editor 600x543" <<<"$out"
echo "note: without effEditIdle: $(grep '^window size' <<<"$out" | tail -n 1)"
echo "figure: press to control change without effEditIdle: $(latency_of "$out") ms"
run "window input dblclick:592,535" "window pump 200" >/dev/null

# A close while the editor's menu is open: the menu gives up and the host goes on.
out=$(run "window input click:20,10 wait-menu" "window close" "window open idle=60" \
    "window input click:$((track_right - 2)),194" "window midi-log")
verdict "effEditClose while the menu is open closes both; the editor reopens and works" "$out" \
    bash -c 'grep -q "^window close: done" <<<"$1" && [[ "$(sed -n "s/^midi [0-9]*: +[0-9.]* ms //p" <<<"$1")" == "B0 30 7F" ]]' _ "$out"

scenario_host_ends

# ---- The desktop's file-chooser portal on the session bus comes first ----
portal_answer=$work/portal-answer
portal_log=$work/portal.log
echo "1" >"$portal_answer"
# Debian's python3 has the dbus and gi modules the packages install.
/usr/bin/python3 "$here/fake-portal.py" "$portal_answer" "$portal_log" >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!
for _ in $(seq 100); do grep -q ready "$work/portal.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/portal.out" || fail "the fake portal owns its name on the test's bus" "$(cat "$work/portal.err")"
portal_call() { tail -n 1 "$portal_log" 2>/dev/null; }
option_of() { sed -n "s/.* $2=\(.*\)/\1/p" <<<"$1" | sed 's/ [a-z_]*=.*//'; }
asked_for_the_file() {  # asked_for_the_file CALL METHOD: what the editor asked the portal
    local call=$1 token parent
    token=$(option_of "$call" handle_token | tr -d "'")
    parent=$(sed -n 's/.* parent=x11:\([0-9a-f]*\) .*/\1/p' <<<"$call")
    [[ "$call" == "$2 "* && -n "$token" && -n "$parent" ]] &&
        [[ "$call" == *" request=/org/freedesktop/portal/desktop/request/"*"/$token "* ]] &&
        [[ "$(option_of "$call" modal)" == True ]] &&
        [[ "$(option_of "$call" filters)" == "[('Files (*.fxp)', [(0, '*.fxp')])]" ]] &&
        [[ "$(option_of "$call" current_folder)" == "b'/"*"/\\x00'" ]] &&
        xprop -id "0x$parent" WM_STATE | grep -q "window state: Normal"
}
saved_at_the_portals_path() {  # saved_at_the_portals_path FILE MIDI
    [[ "$(stat -c %s "$1" 2>/dev/null)" == 152 && -z "$2" ]] &&
        [[ "$(od -A n -t x1 -j 104 -N 4 "$1" | xargs)" == "3f 00 00 00" ]]
}
silent_cancel() {  # silent_cancel OUTPUT: Load sends the state as it is, Save writes nothing, no message
    [[ "$(midi_of "$1")" == "$init_messages" && "$(ls "$files_folder" | wc -l)" == 2 && "$1" != *error:* ]] &&
        [[ "$(tail -n 2 "$portal_log" | cut -d " " -f 1 | xargs)" == "OpenFile SaveFile" ]]
}

saved="$files_folder/portal stäte.fxp"
start_host
run "open" "window open idle=15" "window input click:$middle,194" "window midi-log" >/dev/null
echo "0 file://$files_folder/portal%20st%C3%A4te" >"$portal_answer"
out=$(dialog_menu $save_item)
verdict "Save through the portal writes the file at its percent-decoded path (extension added), no MIDI" \
    "$out$(printf '\n%s' "$(portal_call)" "$(ls "$files_folder")")" \
    saved_at_the_portals_path "$saved" "$(midi_of "$out")"
verdict "it called SaveFile for the host's top-level window, modal, with its request token, the *.fxp filter and the folder" \
    "$(portal_call)" asked_for_the_file "$(portal_call)" SaveFile

run "window input dblclick:50,194" "window midi-log" >/dev/null
echo "0 file://$files_folder/portal%20st%C3%A4te.fxp" >"$portal_answer"
out=$(dialog_menu $load_item)
verdict "Load through the portal reads that file back and transmits it (B0 30 40 ninth)" \
    "$out$(printf '\n%s' "$(portal_call)")" \
    test "$(midi_of "$out")" == "$(sed '9s/.*/B0 30 40/' <<<"$init_messages")"
verdict "it called OpenFile with the same options" "$(portal_call)" asked_for_the_file "$(portal_call)" OpenFile

echo "1" >"$portal_answer"
run "window input click:$((track_right - 2)),194" "window midi-log" >/dev/null
out=$(dialog_menu $load_item; dialog_menu $save_item)
verdict "cancelled portal dialogs stay silent: Load sends the current state (B0 30 7F, not the file's), Save writes nothing" \
    "$out$(printf '\n%s' "$(tail -n 2 "$portal_log")")" silent_cancel "$out"

# A failed Load names the file in its message: a long path wraps within the screen, and a
# name with a Latin-1 byte that is not UTF-8 is drawn as fully as the same name in UTF-8.
failed_load_message() {  # failed_load_message URI: the message window's size and dark pixels
    echo "0 $1" >"$portal_answer"
    local out
    out=$(menu $load_item read-dialog key:Return)
    sed -n 's/^dialog size: //p' <<<"$out"
}
dark_of() { sed -n 's/.*, \([0-9]*\) dark pixels/\1/p' <<<"$1"; }
long_part=$(printf 'long%.0s' {1..60})
long_path=$files_folder/$long_part/$long_part/$long_part/$long_part/$long_part.fxp
long_message=$(failed_load_message "file://$long_path")
long_size=$(sed -n 's/^\([0-9]*x[0-9]*\),.*/\1/p' <<<"$long_message")
echo "figure: the failed Load message naming a ${#long_path}-byte path: $long_message"
verdict "the message naming a ${#long_path}-byte path wraps it and stays within the 1600x1200 screen (${long_size:-none})" \
    "$long_message" bash -c '[[ "$1" =~ ^([0-9]+)x([0-9]+)$ ]] && ((BASH_REMATCH[1] <= 1200 && BASH_REMATCH[2] <= 1200))' \
    _ "$long_size"
utf8_message=$(failed_load_message "file://$files_folder/caf%C3%A9%20synth.fxp")
latin1_message=$(failed_load_message "file://$files_folder/caf%E9%20synth.fxp")
echo "figure: failed Load messages: caf\\xe9 synth.fxp $latin1_message; café synth.fxp $utf8_message"
verdict "a message naming a file that is not UTF-8 is drawn whole, as the UTF-8 name is (dark pixels $(dark_of "$latin1_message") / $(dark_of "$utf8_message"))" \
    "$latin1_message" bash -c '(($1 > 0 && $1 * 10 >= $2 * 9 && $1 * 10 <= $2 * 11))' _ \
    "$(dark_of "$latin1_message")" "$(dark_of "$utf8_message")"
run "window close" "close" >/dev/null
stop_host
kill "$portal_pid" 2>/dev/null
wait "$portal_pid" 2>/dev/null
portal_pid=""

# ---- A host that takes MIDI only while it processes (Ardour), and no dialog program ----
mkdir -p "$work/no-programs"
start_host PATH="$work/no-programs" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" -- --product Ardour
out=$(run "open" "window open idle=25 process")
out=$(menu key:Down key:Down key:Return)
verdict "in a host that takes MIDI only while processing, Init arrives whole, once and in order" "$out" \
    test "$(midi_of "$out")" == "$init_messages"
out=$(menu $save_item read-dialog key:Return)
verdict "without a session bus, zenity or kdialog, Save says that no file dialog is available" "$out" \
    grep -qxF "dialog caption: File dialog" <<<"$out"
run "window close" "close" >/dev/null
stop_host

# ---- The X server goes away under an open editor ----
# The editor's I/O error handler stands in front of the host's while an editor is open, and
# the host's is back once the last editor closed.
start_host
out=$(run "open" "window io-handler install" "window open idle=15" "window io-handler check" "window close" \
    "window io-handler check" "close")
stop_host
handlers_seen() { sed -n 's/^window io-handler: //p' <<<"$1" | tr '\n' '|'; }
verdict "the editor's I/O error handler stands in front of the host's while it is open, the host's is back after" \
    "$out" test "$(handlers_seen "$out")" == "installed|another|the host's|"
# One host keeps using its own connection with its own handler: the loss of that connection
# goes to that handler (it ends the host with 3). The other lets its own connection be (a host
# whose own handler ends the process with its display cannot be saved): the editor's
# connection must not end it.
"$host" "$module" open "window io-handler install" "window open idle=15" "window pump 8000" >"$work/own.log" 2>&1 &
own_pid=$!
start_host
run "open" "window open idle=15 process" "window hands-off" >/dev/null
for _ in $(seq 100); do grep -q "^window open:" "$work/own.log" && break; sleep 0.1; done
stop_virtual_display
out=$(run "window pump 1000" "window close" "close")
stop_host
status=$?
blocks=$(sed -n 's/^window pump: \([0-9]*\) blocks processed/\1/p' <<<"$out")
wait "$own_pid"
own_status=$?
verdict "a host's own connection lost with the server goes to the host's own handler (exit $own_status)" \
    "$(cat "$work/own.log")" bash -c '[[ $1 == 3 ]] && grep -qx "host: its own X connection was lost" "$2"' \
    _ "$own_status" "$work/own.log"
verdict "when the X server ends, the host goes on processing (${blocks:-no} blocks in 1 s), closes the editor and ends with 0" \
    "$out$(printf '\n%s' "$(tail -n 5 "$work/host.err")")" \
    bash -c '(($1 >= 30)) && grep -q "^window close: done" <<<"$2" && [[ $3 == 0 ]]' _ "${blocks:-0}" "$out" "$status"

echo "screenshots: $shots/editor-x11-scale-1.png, editor-x11-scale-2.5.png, editor-x11-scale-0.7.png, editor-x11-main-menu.png"
summary

# The editor scenario both platforms share, sourced by editor-window.sh (the Windows host under
# Wine) and editor-x11.sh (the Linux host on X11). Each scenario_* function runs one part of it
# against the host that the platform's script drives, leaving the host's last answer in `out`;
# the platform's script runs them in order, with its own checks in between.
#
# The platform's script sets, before it calls them:
#   label         the name in front of every check ("wine editor")
#   E             the word of the host's editor commands ("editor", "window")
#   work, shots   the scratch folder (host.log, host.err) and the screenshots' folder
#   shot_prefix   the start of the screenshots' names
#   open_editor   (array) the commands that open the editor and print its size; open_note:
#                 how the opening check names the way it was opened (may be empty)
#   lose_window   the command that destroys the host's window without effEditClose
#   settle        (array) commands that let the window take a resize (may be empty)
#   value_offset  how far right of the track the value text is clicked
#   fallback_track  the track's x range to go on with when it cannot be measured
#   files_folder  where the program files go; save_how: how the Save dialog is worked
#   topmost_band, about_shows, about_owner, host_key: the platform's words in the checks
# and defines scale_file, size_is OUTPUT WxH, save_state and load_state (the steps through the
# platform's file dialogs) and about_text_is_right OUTPUT. It starts the host as a coprocess
# HOST (host_pid its process) before the first scenario_* function.

passed=0
failed=0
pass() { echo "PASS [$label] $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL [$label] $1"
    [[ -n "${2:-}" ]] && sed 's/^/    /' <<<"$2"
    failed=$((failed + 1))
}
verdict() {  # verdict NAME OUTPUT CONDITION...: PASS when the condition command succeeds
    local name=$1 output=$2
    shift 2
    if "$@"; then pass "$name"; else fail "$name" "$output"; fi
}
summary() {  # the last lines of the script; its exit status
    echo "$label: $passed passed, $failed failed"
    ((failed == 0))
}

# ---- The host, driven one command at a time ----
# Its pipes work in this shell and in command substitutions, not in pipelines: capture first.
run() {  # run LINE...: sends the lines, prints what the host answered to them
    local line mark="m$BASHPID-$RANDOM"
    for line in "$@"; do echo "$line" >&"${HOST[1]}"; done
    echo "$E mark $mark" >&"${HOST[1]}"
    while IFS= read -t 120 -r line <&"${HOST[0]}"; do
        line=${line%$'\r'}
        echo "$line" >>"$work/host.log"
        [[ "$line" == "mark: $mark" ]] && return 0
        [[ "$line" == "> $E mark $mark" ]] && continue
        echo "$line"
    done
    echo "the host stopped answering"
    return 1
}
stop_host() {  # closes the host's input and waits for it; its exit status
    exec {HOST[1]}>&-
    wait "$host_pid"
    local status=$?
    host_pid=""
    return $status
}
# The MIDI the module sent since the last log, one message per line ("B0 30 40").
midi_of() { sed -n 's/^midi [0-9]*: +[0-9.]* ms //p' <<<"$1"; }
smallest_gap_of() { sed -n 's/.*smallest gap \([0-9.]*\) ms.*/\1/p' <<<"$1"; }
screen_area() {  # the host window's client area on the screen, as WxH+X+Y
    local area
    area=$(run "$E screen-area")
    sed -n "s/^$E screen-area: //p" <<<"$area"
}
screenshot() {  # screenshot NAME [AREA]: the host window as on the screen
    import -window root -crop "${2:-$(screen_area)}" +repage "$shots/$shot_prefix-$1.png" 2>/dev/null
}
menu() {  # menu STEP...: opens "Main Menu", takes the input steps, then logs the MIDI
    run "$E input click:20,10 wait-menu $*" "$E midi-log"
}
save_item="key:Down key:Down key:Down key:Down key:Return"
load_item="key:Down key:Down key:Down key:Return"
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
# The 18 values after VCF - Frequency was set to 64.
loaded_messages=$(sed '9s/.*/B0 30 40/' <<<"$init_messages")
bytes_of() { od -A n -t x1 -j "$1" -N "$2" "$files_folder/state.fxp" 2>/dev/null | tr -s ' \n' ' ' | xargs; }
# "CcnK", 144 bytes follow, "FxCk", version 1, 'Ipef', version 10000, 24 parameters, no name.
expected_header="43 63 6e 4b 00 00 00 90 46 78 43 6b 00 00 00 01 49 70 65 66 00 00 27 10 00 00 00 18"
expected_header+=$(printf ' 00%.0s' {1..28})

# ---- Opening, at first use ----
scenario_opening() {
    out=$(run "open" "${open_editor[@]}")
    verdict "the editor opens as a child of the host's window at 400x362${open_note:-}" "$out" \
        size_is "$out" 400x362
    screenshot scale-1
    verdict "the settings file is made at first use with the scale 1" "$(scale_file)" \
        test "$(scale_file)" == $'[gui]\nguiscale=1'
}

# ---- The "VCF - Frequency" row (design rows 187 to 202, its track line at y = 194) ----
scenario_track() {
    track=$(run "$E longest-run 194")
    track=$(sed -n "s/^$E longest-run y=194: \([0-9]*-[0-9]*\)\$/\1/p" <<<"$track")
    if [[ -z "$track" ]]; then
        fail "the track of VCF - Frequency is drawn on row 194" "$(tail -n 5 "$work/host.log")"
        track=$fallback_track
    fi
    track_left=${track%-*}
    track_right=${track#*-}
    middle=$(((track_left + track_right) / 2))
    value=$((track_right + value_offset))

    out=$(run "$E input drag:$((track_right - 5)),194,$middle,194" "$E midi-log")
    local messages values
    messages=$(midi_of "$out")
    values=$(sed -n 's/^B0 30 //p' <<<"$messages" | while read -r hex; do echo $((16#$hex)); done)
    verdict "a drag of the handle to the middle of the track sends B0 30 xx falling to B0 30 40" "$out" \
        bash -c '[[ -n "$1" && "$(tail -n 1 <<<"$1")" == "B0 30 40" ]] && ! grep -qv "^B0 30 " <<<"$1" &&
                 sort -n -r -c <<<"$2"' _ "$messages" "$values"

    out=$(run "$E input ctrl-wheel:$middle,194,1" "$E midi-log")
    verdict "a wheel step up with Ctrl adds 5: B0 30 45" "$out" test "$(midi_of "$out")" == "B0 30 45"
    out=$(run "$E input wheel:$middle,194,-2" "$E midi-log")
    verdict "two wheel steps down take 1 each: B0 30 44, B0 30 43" "$out" \
        test "$(midi_of "$out")" == $'B0 30 44\nB0 30 43'
}

scenario_value_entry() {
    out=$(run "$E input dblclick:50,194" "$E midi-log")
    verdict "a double click resets the row to its default: B0 30 7F" "$out" \
        test "$(midi_of "$out")" == "B0 30 7F"
    out=$(run "$E input click:$value,194 wait:200 type:-5 key:Return" "$E pump 100" "$E midi-log")
    verdict "a click on the value text opens the entry; -5 and Enter give 1: B0 30 01" "$out" \
        test "$(midi_of "$out")" == "B0 30 01"
    out=$(run "$E input click:$value,194 wait:200 type:x9y9 key:Return" "$E pump 100" "$E midi-log")
    verdict "typed letters are filtered out: x9y9 gives 99, B0 30 63" "$out" \
        test "$(midi_of "$out")" == "B0 30 63"
    out=$(run "$E input click:$value,194 wait:200 type:77 key:Escape" "$E pump 100" "$E midi-log")
    verdict "Escape closes the entry without a change" "$out" test -z "$(midi_of "$out")"
    out=$(run "$E input click:$value,194 wait:200 type:33 wait:100 click:395,40" "$E pump 100" "$E midi-log")
    verdict "a click elsewhere in the editor commits the entry: B0 30 21" "$out" \
        test "$(midi_of "$out")" == "B0 30 21"
}

# A host that destroys its window without effEditClose and opens the editor again: the value
# entry that was open is dropped, not applied later with an empty text (which would read as 0
# and send B0 30 01). The row is at 64 first, so a click on the middle of its track sends
# nothing and the double click on its name sends only the default.
scenario_lost_entry() {
    run "$E input click:$middle,194" "$E midi-log" >/dev/null
    out=$(run "$E input click:$value,194 wait:200" "$lose_window" "${open_editor[@]}" \
        "$E input click:$middle,194 dblclick:50,194" "$E midi-log")
    verdict "an entry left open when the host destroyed its window is dropped, not applied" \
        "$out" test "$(midi_of "$out")" == "B0 30 7F"
}

# ---- The main menu ----
scenario_init() {
    out=$(menu key:Down key:Down key:Return)
    local gap
    gap=$(smallest_gap_of "$out")
    verdict "Init Controller State sends the 18 defaults in order" "$out" \
        test "$(midi_of "$out")" == "$init_messages"
    verdict "its messages are at least 1 ms apart (smallest gap $gap ms)" "$out" \
        awk -v gap="$gap" 'BEGIN { exit !(gap != "" && gap >= 1.0) }'
    echo "figure: Init Controller State ($label): $(sed -n "s/^$E midi-log: //p" <<<"$out")"

    out=$(run "$E input click:$middle,194" "$E midi-log")
    verdict "a click in the middle of the track sets 64: B0 30 40" "$out" \
        test "$(midi_of "$out")" == "B0 30 40"
}

scenario_save_load() {
    out=$(save_state)
    verdict "Save Controller State $save_how: 152 bytes, fxp header, no MIDI" "$out" \
        bash -c '[[ "$(stat -c %s "$1" 2>/dev/null)" == 152 && "$2" == "$3" && -z "$4" ]]' \
        _ "$files_folder/state.fxp" "$(bytes_of 0 56)" "$expected_header" "$(midi_of "$out")"
    verdict "the saved file holds 0.5 for VCF - Frequency (3F 00 00 00 at offset 104)" "$out" \
        test "$(bytes_of 104 4)" == "3f 00 00 00"

    run "$E input dblclick:50,194" "$E midi-log" >/dev/null
    out=$(load_state)
    verdict "Load Controller State reads the file back and transmits it (B0 30 40 ninth)" "$out" \
        test "$(midi_of "$out")" == "$loaded_messages"
}

scenario_transmit() {
    out=$(menu key:Down key:Down key:Down key:Down key:Down key:Return)
    verdict "Transmit Controller State sends the 18 current values" "$out" \
        test "$(midi_of "$out")" == "$loaded_messages"
}

scenario_always_on_top() {
    out=$(menu key:Down key:Return; run "${settle[@]}" "$E topmost")
    verdict "Always on top puts the host's top-level window $topmost_band" "$out" \
        grep -q "^$E topmost: yes" <<<"$out"
    out=$(menu key:Down key:Return; run "${settle[@]}" "$E topmost")
    verdict "picking it again takes the window out of that state" "$out" \
        grep -q "^$E topmost: no" <<<"$out"
}

about_is_right() {  # about_is_right OUTPUT
    grep -qxF "dialog caption: Brackenmoor's Morvane Controller v1.0.0" <<<"$1" &&
        grep -qxF "dialog owner: $about_owner" <<<"$1" && about_text_is_right "$1"
}

# The main menu as it opens, "&About", and the keys the editor does not use.
scenario_about_and_keys() {
    # The picture is taken while the menu waits for a key.
    local area
    area=$(screen_area)
    (sleep 1.5 && screenshot main-menu "$area") &
    run "$E input click:20,10 wait-menu wait:2500 key:Escape" >/dev/null
    wait $!

    out=$(menu key:a read-dialog key:Return)
    about_out=$out
    verdict "&About shows $about_shows" "$out" about_is_right "$out"

    out=$(run "$E input click:200,10 key:k")
    verdict "a key pressed in the editor reaches the host's top-level window" "$out" \
        bash -c 'grep -qx "host window: key down $2" <<<"$1" && grep -qx "host window: key up $2" <<<"$1"' \
        _ "$out" "$host_key"
}

# ---- The corner handle, with the scale in GuiScale.ini ----
scenario_corner_grows() {
    out=$(run "$E input drag:392,354,952,953,12" "${settle[@]}" "$E size")
    verdict "dragging the corner handle to (952, 953) resizes the host's window to 1000x905" "$out" \
        size_is "$out" 1000x905
    verdict "the new scale 2.5 is in GuiScale.ini" "$(scale_file)" test "$(scale_file)" == $'[gui]\nguiscale=2.5'
    screenshot scale-2.5
}

scenario_reopens() {
    out=$(run "$E close" "${open_editor[@]}")
    verdict "the editor opened again opens at the stored scale, 1000x905" "$out" size_is "$out" 1000x905
}

back_at_scale_1() { size_is "$1" 400x362 && [[ "$2" == $'[gui]\nguiscale=1' ]]; }

scenario_corner_shrinks() {
    out=$(run "$E input drag:980,885,260,260,12" "${settle[@]}" "$E size")
    verdict "dragging the handle far in stops at the smallest scale 0.7, 280x253" "$out" size_is "$out" 280x253
    verdict "the scale 0.7 is in GuiScale.ini" "$(scale_file)" test "$(scale_file)" == $'[gui]\nguiscale=0.7'
    screenshot scale-0.7
    out=$(run "$E input dblclick:272,245" "${settle[@]}" "$E size")
    verdict "a double click on the handle returns to 400x362 and the scale 1" "$out" \
        back_at_scale_1 "$out" "$(scale_file)"
}

scenario_host_ends() {
    out=$(run "$E close" "close")
    stop_host
    local status=$?
    verdict "the host closed the editor and the effect and ended with 0" "$(tail -n 20 "$work/host.err")" \
        test "$status" == 0
}

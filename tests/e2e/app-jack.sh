#!/usr/bin/env bash
# End-to-end test of the Linux application with real MIDI ports: a JACK server of its own
# with the dummy back end, jack_midi_dump recording what the application sends, and
# morvane-midi-feed playing the instrument into its input. The panel is driven by script
# lines on the application's standard input; its pictures are checked pixel by pixel.
#   tests/e2e/app-jack.sh APPLICATION MIDI-FEED [PICTURE-FOLDER]
# Prints one PASS or FAIL line per check, then "N passed, N failed"; exits 1 on any failure.
set -euo pipefail

(($# >= 2)) || { echo "usage: $0 APPLICATION MIDI-FEED [PICTURE-FOLDER]" >&2; exit 2; }
application=$(realpath "$1")
feed=$(realpath "$2")
pictures=${3:-}
[[ -z "$pictures" ]] || mkdir -p "$pictures"
work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config
# One server name per checkout: JACK keeps a machine-wide table of eight server names, and a
# server that ends without leaving its entry (killed hard) is only cleared by one of the
# same name starting again.
export JACK_DEFAULT_SERVER=morvane-app-$(realpath "$(dirname "$0")" | cksum | cut -d' ' -f1)
mkdir -p "$XDG_CONFIG_HOME"

passed=0
failed=0
check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}

jackd_pid="" dump_pid="" feed_pid="" app_pid=""
stop() {  # stop PID: ends one process this script started
    [[ -n "$1" ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    exec 3>&- 4>&- 5>&- 6<&- 2>/dev/null || true
    stop "$app_pid"; stop "$feed_pid"; stop "$dump_pid"; stop "$jackd_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

wait_for_port() {  # wait_for_port NAME: true once JACK lists it (5 s at most)
    local tries
    for tries in $(seq 50); do
        jack_lsp 2>/dev/null | grep -qxF "$1" && return 0
        sleep 0.1
    done
    return 1
}

start_dump() {  # records into $work/dump.N, N counting the recorders started
    dumps=$((${dumps:-0} + 1))
    stdbuf -oL jack_midi_dump > "$work/dump.$dumps" 2>/dev/null &
    dump_pid=$!
    wait_for_port midi-monitor:input
}

# The bytes recorded so far by the current recorder, one message per line ("b0 30 14").
recorded() {
    sed -n 's/^ *[0-9]*: \(\([0-9a-f][0-9a-f] \?\)*\).*/\1/p' "$work/dump.$dumps" | sed 's/ *$//'
}

settle() {  # settle N: waits (5 s at most) until the recorder holds N messages
    local tries
    for tries in $(seq 50); do
        (($(recorded | wc -l) >= $1)) && break
        sleep 0.1
    done
    sleep 0.1
}

# Sends one script line to the application and waits for its answer line.
ask() {
    echo "$1" >&3
    local answer
    if ! IFS= read -r -t 10 answer <&6; then
        echo "no answer to: $1" >&2
        return 1
    fi
    echo "$answer"
}

play() {  # play BYTES: the instrument sends one message
    echo "$1" >&5
    local answer
    IFS= read -r -t 5 answer <&7 && [[ "$answer" == sent ]]
}

pixel() {  # pixel PNG X Y: the colour as rrggbb
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}

# The handle's left edge for a value of a row whose range runs from LOW to HIGH.
handle_left() {  # handle_left LEFT RIGHT VALUE LOW HIGH
    python3 -c "import sys; l,r,v,lo,hi=map(float,sys.argv[1:]); print(int(l+int((r-l-10+1)*(v-lo)/(hi-lo))))" "$@"
}

# --- The command line ---
check "--help prints every option and exits 0" \
    bash -c "'$application' --help 2>/dev/null | grep -q -- '--script'"
check "an unknown option prints the usage to stderr and exits 2" \
    bash -c "'$application' --loud 2>&1 >/dev/null | grep -q 'usage: morvane-controller'; (( \${PIPESTATUS[0]} == 2 ))"

# --- The ALSA sequencer ---
if [[ -e /dev/snd/seq ]]; then
    echo "note: the ALSA sequencer is there; this test uses JACK only"
else
    echo "note: the ALSA sequencer is absent here (no /dev/snd/seq): its back end is skipped, JACK is tested"
    check "asked for ALSA without a sequencer, the application says there is no MIDI system" \
        bash -c "'$application' --midi-api alsa --list-ports 2>&1 | grep -q 'no MIDI system could be used'"
fi

# --- JACK, the recorder and the instrument ---
# Periods of 21 ms: on a busy machine a client seldom misses one (a missed cycle's MIDI is lost).
source "$(dirname "$0")/../../scripts/lib/jack-leftovers.sh"
clear_stale_jack_servers
start_jack() {
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >> "$work/jackd.log" 2>&1 &
    jackd_pid=$!
    for tries in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
    if ! jack_lsp >/dev/null 2>&1 || ! start_dump; then
        echo "FAIL the JACK server $JACK_DEFAULT_SERVER and its recorder start"
        sed 's/^/  jackd: /' "$work/jackd.log"
        exit 1
    fi
}
start_feed() {
    exec 5>&- 7<&-
    rm -f "$work/feed.in" "$work/feed.out"
    mkfifo "$work/feed.in" "$work/feed.out"
    "$feed" < "$work/feed.in" > "$work/feed.out" &
    feed_pid=$!
    exec 5> "$work/feed.in" 7< "$work/feed.out"
    IFS= read -r -t 5 ready <&7 || true
}
start_jack
start_feed
check "the instrument's port is there" wait_for_port morvane-feed:out
if [[ ! -e /dev/snd/seq ]]; then
    "$application" --list-ports > /dev/null 2> "$work/default.err" || true
    check "without a sequencer, a start on JACK prints none of ALSA's complaints" \
        bash -c "grep -q 'MIDI through JACK' '$work/default.err' && ! grep -qi 'alsa\|snd/seq' '$work/default.err'"
    grep -i 'alsa\|snd/seq' "$work/default.err" | sed 's/^/  printed: /' || true
fi
printf 'open\ntick\n' | "$application" --midi-api jack --midi-out '' --midi-in '' --script \
    > /dev/null 2> "$work/no-ports.err" || true
check "with no output port, the status line says to choose one" \
    grep -qF 'status: No MIDI output: choose one in Preferences' "$work/no-ports.err"

check "--list-ports names the recorder's input and the instrument's output" \
    bash -c "'$application' --list-ports 2>/dev/null | tr '\n' '|' | grep -q 'MIDI outputs:|  midi-monitor:input|.*MIDI inputs:|.*  morvane-feed:out|'"

# --- The application ---
mkfifo "$work/app.in" "$work/app.out"
"$application" --midi-api jack --midi-out midi-monitor:input --midi-in morvane-feed:out --script \
    < "$work/app.in" > "$work/app.out" 2> "$work/app.err" &
app_pid=$!
exec 3> "$work/app.in" 6< "$work/app.out"
check "the editor opens with the status line below the panel" bash -c "[[ '$(ask open)' == 'ok open 400x378' ]]"
sleep 0.3
check "nothing is sent at start" bash -c "[[ -z '$(recorded)' ]]"
ask tick > /dev/null
check "the status line names the output and the input" \
    grep -qF 'status: Out: midi-monitor:input  ·  In: morvane-feed:out' "$work/app.err"
check "the MIDI clients are named for their role" \
    bash -c "jack_lsp | grep -qxF 'Morvane Controller out:out' && jack_lsp | grep -qxF 'Morvane Controller in:in'"
jack_lsp | grep '^Morvane' | sed 's/^/  JACK lists: /'
check "neither port list offers the application's own ports" \
    bash -c "! '$application' --midi-api jack --list-ports 2>/dev/null | grep -q 'Morvane Controller'"

# A drag on the VCF - Frequency row (controller 48) from its handle to the track's left end.
read -r _ _ left top right bottom <<< "$(ask 'track 12')"
middle=$(((top + bottom) / 2))
ask "drag $((right - 5)) $middle $((left - 20)) $middle" > /dev/null
ask tick > /dev/null
ask "png $work/status.png" > /dev/null
settle 5
check "the out light is lit right after the drag" \
    bash -c "[[ '$(pixel "$work/status.png" 346 370)' == 28c828 && '$(pixel "$work/status.png" 376 370)' == c8c8c8 ]]"
[[ -z "$pictures" ]] || cp "$work/status.png" "$pictures/app-linux-status-line.png"
# The handle stands at 127 while the binding has sent nothing yet, so the first step sends 127;
# past the track's left end the value is the lowest.
expected_drag=$'b0 30 7f\nb0 30 57\nb0 30 31\nb0 30 0b\nb0 30 01'
check "a drag sends exactly its control changes" bash -c "[[ '$(recorded)' == \"\$0\" ]]" "$expected_drag"
[[ "$(recorded)" == "$expected_drag" ]] || recorded | sed 's/^/  drag sent: /'

# Init: every default (within its range), in controller order, channel 1.
defaults=$'b0 28 18\nb0 29 40\nb0 2a 20\nb0 2b 21\nb0 2c 40\nb0 2d 01\nb0 2e 01\nb0 2f 7f\nb0 30 7f\nb0 31 40\nb0 32 01\nb0 33 7f\nb0 34 40\nb0 35 01\nb0 36 01\nb0 37 21\nb0 38 7f\nb0 39 00'
ask "menu Init Controller State" > /dev/null
ask "click 20 10" > /dev/null
settle 23
check "Init sends every default" bash -c "[[ '$(recorded | tail -n 18)' == \"\$0\" ]]" "$defaults"
[[ "$(recorded | tail -n 18)" == "$defaults" ]] || recorded | sed 's/^/  recorded: /'

# The instrument turns two knobs: the rows follow and nothing comes back.
before=$(recorded | wc -l)
play "b0 30 14"
play "b0 2a 60"
sleep 0.3
ask "tick" > /dev/null
ask "png $work/followed.png" > /dev/null
[[ -z "$pictures" ]] || { mkdir -p "$pictures"; cp "$work/followed.png" "$pictures/app-linux-followed.png"; }
handle=$(handle_left "$left" "$right" 20 1 127)
check "the VCF - Frequency handle moved to 20" \
    bash -c "[[ '$(pixel "$work/followed.png" "$handle" $((top + 4)))' == 000000 && '$(pixel "$work/followed.png" $((handle - 1)) $((top + 4)))' == ffffff ]]"
read -r _ _ wleft wtop wright _ <<< "$(ask 'track 5')"
whandle=$(handle_left "$wleft" "$wright" 3 0 3)
check "the VCO - Mod - Wave handle moved to Saw + (96)" \
    bash -c "[[ '$(pixel "$work/followed.png" "$whandle" $((wtop + 4)))' == 000000 ]]"
check "nothing comes back from what the instrument sent" bash -c "[[ '$(recorded | wc -l)' == '$before' ]]"

# Transmit sends the followed values.
ask "menu Transmit Controller State" > /dev/null
ask "click 20 10" > /dev/null
settle 41
transmitted=$(recorded | tail -n 18)
check "Transmit sends what the instrument set" \
    bash -c "grep -qx 'b0 30 14' <<<\"\$0\" && grep -qx 'b0 2a 60' <<<\"\$0\"" "$transmitted"

# A burst: 1,200 control changes, then one final value for each of CC 40-57, in one cycle.
burst=$(python3 -c "
import random
random.seed(3)
messages = ['b0 %02x %02x' % (random.randint(40, 57), random.randint(0, 127)) for _ in range(1200)]
finals = {cc: (cc * 37 + 11) % 128 for cc in range(40, 58)}
finals[0x30], finals[0x31] = 51, 88
print(';'.join(messages + ['b0 %02x %02x' % (cc, finals[cc]) for cc in range(40, 58)]))")
lines_before=$(wc -l < "$work/app.err")
play "$burst"
sleep 0.3
ask tick > /dev/null
before=$(recorded | wc -l)
ask "menu Transmit Controller State" > /dev/null
ask "click 20 10" > /dev/null
settle $((before + 18))
after_burst=$(recorded | tail -n 18)
check "after a burst the rows end at the last values sent (Frequency 51, Key Follow 88)" \
    bash -c "grep -qx 'b0 30 33' <<<\"\$0\" && grep -qx 'b0 31 58' <<<\"\$0\"" "$after_burst"
grep -E '^b0 3[01] ' <<<"$after_burst" | sed 's/^/  transmitted after the burst: /'
check "a burst prints nothing per message" bash -c "(( $(wc -l < "$work/app.err") - lines_before < 5 ))"
echo "  standard error grew by $(($(wc -l < "$work/app.err") - lines_before)) lines in the burst"
play "b0 30 14"
sleep 0.2
ask tick > /dev/null

# The recorder goes away and comes back: the fault names the port, and it is connected again
# by itself within about a second.
stop "$dump_pid"
dump_pid=""
for tries in $(seq 50); do jack_lsp 2>/dev/null | grep -qxF midi-monitor:input || break; sleep 0.1; done
sleep 1.1  # the editor's ticks check the ports once a second
ask "tick" > /dev/null
check "a port that went away is reported by name" \
    grep -q 'MIDI output port "midi-monitor:input" has gone away' "$work/app.err"
check "the status line says the output port is not there" \
    grep -qF 'status: Out: midi-monitor:input (not there: waiting for it)' "$work/app.err"
start_dump
sleep 1.1
ask "tick" > /dev/null
check "the port that came back is connected again by itself, and the status line says so" \
    grep -qF 'status: Out: midi-monitor:input (connected again)' "$work/app.err"
ask "menu Transmit Controller State" > /dev/null
ask "click 20 10" > /dev/null
settle 18
check "the port that came back gets the messages" bash -c "[[ '$(recorded | wc -l)' == 18 ]]"
[[ "$(recorded | wc -l)" == 18 ]] || recorded | sed 's/^/  after reconnecting: /'

# The JACK server ends: the status line and a message say so; once a server runs again,
# both ports are connected again.
stop "$feed_pid"; feed_pid=""
stop "$dump_pid"; dump_pid=""
stop "$jackd_pid"; jackd_pid=""
sleep 0.5
ask "tick" > /dev/null
ask "tick" > /dev/null  # the message opens at the tick after the status line showed the end
check "the end of the JACK server is said in a message" \
    bash -c "[[ '$(ask messages)' == 'ok MIDI through JACK has stopped: the panel neither sends nor follows.'* ]]"
check "the end of the JACK server is said in the status line" \
    grep -qF 'status: MIDI through JACK has stopped: waiting for it' "$work/app.err"
start_jack
start_feed
wait_for_port morvane-feed:out || true
sleep 1.1
ask "tick" > /dev/null
check "once JACK runs again, both ports are connected again" \
    grep -qF 'status: Out: midi-monitor:input (connected again)  ·  In: morvane-feed:out (connected again)' "$work/app.err"
play "b0 30 14"
sleep 0.3
ask "tick" > /dev/null
ask "menu Transmit Controller State" > /dev/null
ask "click 20 10" > /dev/null
settle 18
check "after JACK ran again, the panel sends and follows" \
    bash -c "[[ '$(recorded | wc -l)' == 18 ]] && grep -qx 'b0 30 14' <<<\"\$0\"" "$(recorded)"
grep -E 'MIDI through|status:' "$work/app.err" | tail -n 4 | sed 's/^/  said: /'

# Quit ends the application and the ports and values are remembered.
ask "menu &Quit" > /dev/null
echo "click 20 10" >&3
exec 3>&-
status=0
timeout 5 tail --pid="$app_pid" -f /dev/null || status=$?
check "Quit ends the application" bash -c "(( $status == 0 )) && ! kill -0 $app_pid 2>/dev/null"
app_pid=""
check "the ports and values are remembered" bash -c \
    "grep -qx 'output=midi-monitor:input' '$XDG_CONFIG_HOME'/*/*/Application.ini && grep -qx 'VCF - Frequency=20' '$XDG_CONFIG_HOME'/*/*/Application.ini"

# --- The real window on X11: pointer input, the instrument's knob, the window manager's close ---
source "$(dirname "$0")/../../scripts/lib/x11-session.sh"
trap 'stop_x11_session; cleanup' EXIT
start_x11_session
stop "$dump_pid"
for tries in $(seq 50); do jack_lsp 2>/dev/null | grep -qxF midi-monitor:input || break; sleep 0.1; done
start_dump
"$application" --midi-api jack --midi-out midi-monitor:input --midi-in morvane-feed:out \
    > /dev/null 2> "$work/window.err" &
app_pid=$!
for tries in $(seq 50); do grep -q "window shown" "$work/window.err" && break; sleep 0.1; done
frame=$(xdotool search --name "^Morvane Controller$" 2>/dev/null | head -n 1)
check "the application shows its window" test -n "$frame"
origin_x=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left X: *//p')
origin_y=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left Y: *//p')
area="400x362+${origin_x:-0}+${origin_y:-0}"
sleep 0.5
import -window root -crop "$area" +repage "$work/window.png" 2>/dev/null
import -window root -crop "400x378+${origin_x:-0}+${origin_y:-0}" +repage "$work/window-status.png" 2>/dev/null
[[ -z "$pictures" ]] || cp "$work/window-status.png" "$pictures/app-linux-window-status.png"
check "the window shows the status line below the panel" \
    bash -c "[[ '$(pixel "$work/window-status.png" 200 362)' == aaaaaa && '$(pixel "$work/window-status.png" 200 377)' == ececec ]]"
row=$((top + 4))
xdotool mousemove $((origin_x + left + 1)) $((origin_y + middle)) click 1
settle 1
check "a click at the track's left end sends the lowest value" bash -c "[[ '$(recorded)' == 'b0 30 01' ]]"
[[ "$(recorded)" == "b0 30 01" ]] || { recorded | sed "s/^/  click sent: /"; echo "  at $((origin_x + left + 1)),$((origin_y + middle)) in $area"; }
play "b0 31 7f"
sleep 0.3
import -window root -crop "$area" +repage "$work/window.png" 2>/dev/null
[[ -z "$pictures" ]] || cp "$work/window.png" "$pictures/app-linux.png"
read -r _ _ kleft ktop kright _ <<< "$(printf 'open\ntrack 13\n' | "$application" --script 2>/dev/null | tail -n 1)"
kfollow=$(handle_left "$kleft" "$kright" 127 1 127)
check "the window's VCF - Key Follow row follows the instrument to 127" \
    bash -c "[[ '$(pixel "$work/window.png" "$kfollow" $((ktop + 4)))' == 000000 ]]"
check "nothing comes back to the instrument" bash -c "[[ '$(recorded | wc -l)' == 1 ]]"
settings=$(echo "$XDG_CONFIG_HOME"/*/*/Application.ini)
sleep 2.2
check "a change is saved within 2 s, without quitting" grep -qx 'VCF - Frequency=1' "$settings"
hints=$(xprop -id "${frame:-0}" WM_NORMAL_HINTS _NET_WM_PID WM_CLIENT_MACHINE _NET_WM_ICON 2>/dev/null || true)
check "the window manager is offered no size but the editor's" \
    bash -c "grep -q 'minimum size: 400 by 378' <<<\"\$0\" && grep -q 'maximum size: 400 by 378' <<<\"\$0\"" "$hints"
check "the window names its process and machine" \
    bash -c "grep -qx '_NET_WM_PID(CARDINAL) = $app_pid' <<<\"\$0\" && grep -q \"WM_CLIENT_MACHINE(STRING) = \\\"$(hostname)\\\"\" <<<\"\$0\"" "$hints"
# A pixel of a slider line in packaging/icons/morvane-controller-48.png: (28, 12), opaque #f4f1e8.
icon_pixel=$(xprop -id "${frame:-0}" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null |
    sed 's/^[^=]*= //' | tr -d ' ' | cut -d, -f$((3 + 12 * 48 + 28)) || true)
check "the window has the application's icon" bash -c "grep -q 'Icon (48 x 48)' <<<\"\$0\" && [[ '$icon_pixel' == $((0xfff4f1e8)) ]]" "$hints"
# Away from where the window manager puts a new window, so that the place is the remembered one.
xdotool windowmove "$frame" 300 200 2>/dev/null || true
sleep 0.5
origin_x=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left X: *//p')
origin_y=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left Y: *//p')

# The JACK server ends under the running window and starts again: the window's own ticks
# notice both, also while the message about the end is still open.
stop "$feed_pid"; feed_pid=""
stop "$dump_pid"; dump_pid=""
stop "$jackd_pid"; jackd_pid=""
for tries in $(seq 50); do grep -qF 'status: MIDI through JACK has stopped' "$work/window.err" && break; sleep 0.1; done
check "the window says that the JACK server has ended" \
    grep -qF 'status: MIDI through JACK has stopped: waiting for it' "$work/window.err"
sleep 0.5
[[ -z "$pictures" ]] || import -window root "$pictures/app-linux-jack-ended.png" 2>/dev/null
start_jack
start_feed
# The message box holds the editor's ticks; once it is closed, the ports connect by themselves.
for window in $(xdotool search --name "^Morvane Controller$" 2>/dev/null); do
    [[ "$window" == "$frame" ]] || timeout 5 xdotool windowactivate --sync "$window" key Return || true
done
for tries in $(seq 50); do grep -qF 'In: morvane-feed:out (connected again)' "$work/window.err" && break; sleep 0.1; done
check "once JACK runs again, the window connects both ports again by itself" \
    grep -qF 'status: Out: midi-monitor:input (connected again)  ·  In: morvane-feed:out (connected again)' "$work/window.err"
xdotool mousemove $((origin_x + right - 2)) $((origin_y + middle)) click 1
settle 1
check "after JACK ran again, a click in the window sends" bash -c "grep -q '^b0 30 ' <<<\"\$0\"" "$(recorded)"
grep -E 'MIDI through|status:' "$work/window.err" | tail -n 4 | sed 's/^/  said: /'
timeout 10 xdotool windowactivate --sync "$frame" key alt+F4 || true
timeout 5 tail --pid="$app_pid" -f /dev/null || true
check "the window manager's close ends the application" bash -c "! kill -0 $app_pid 2>/dev/null"
app_pid=""
check "the window's place (x=$origin_x) is remembered" grep -qx "x=$origin_x" "$settings"

# --- Signals save, then end the process by the same signal; no display writes nothing ---
# Starts the application with VCF - Frequency remembered at 64 and sets it to 1 with a click at
# the track's left end; sets app_pid and shown_x, where the window was shown.
start_and_set_frequency_to_1() {  # ERROR_LOG
    sed -i 's/^VCF - Frequency=.*/VCF - Frequency=64/' "$settings"
    "$application" --midi-api jack > /dev/null 2> "$1" &
    app_pid=$!
    for tries in $(seq 50); do grep -q "window shown" "$1" && break; sleep 0.1; done
    sleep 0.5
    local frame shown_y
    frame=$(xdotool search --name "^Morvane Controller$" 2>/dev/null | head -n 1)
    shown_x=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left X: *//p')
    shown_y=$(xwininfo -id "${frame:-0}" 2>/dev/null | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool mousemove $((shown_x + left + 1)) $((shown_y + middle)) click 1
    sleep 0.3
}
for signal in TERM INT HUP; do
    start_and_set_frequency_to_1 "$work/signal.err"
    [[ $signal != TERM ]] || check "the window opens where it was" test "$shown_x" == "$origin_x"
    kill -s "$signal" "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    check "SIG$signal saves the change and ends the process by the signal ($status)" \
        bash -c '(( $1 == 128 + $2 )) && grep -qx "VCF - Frequency=1" "$3"' _ "$status" "$(kill -l "$signal")" "$settings"
done
sed -i 's/^output=.*/output=Remembered Synth/' "$settings"
cp "$settings" "$work/settings.before"
status=0
env -u DISPLAY "$application" --midi-api jack > /dev/null 2>&1 || status=$?
check "with no display it ends with 1 and writes nothing" \
    bash -c '(( $1 == 1 )) && cmp -s "$2" "$3"' _ "$status" "$work/settings.before" "$settings"

# --- The end of the X server: the application saves, says so and ends ---
# No remembered port that is not there, whose message would cover the window.
sed -i 's/^output=.*/output=/' "$settings"
start_and_set_frequency_to_1 "$work/lost.err"
stop_x11_session
for tries in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app_pid" || status=$?
app_pid=""
check "when the X server ends, the application saves the change, says so and ends with 1 ($status)" \
    bash -c '(( $1 == 1 )) && grep -qx "VCF - Frequency=1" "$2" && grep -q "connection to the X display was lost" "$3"' \
    _ "$status" "$settings" "$work/lost.err"
grep -i 'x connection\|display' "$work/lost.err" | sed 's/^/  said: /'
grep 'VCF - Frequency' "$settings" | sed 's/^/  saved: /'

echo "$passed passed, $failed failed"
((failed == 0))

# Sourced by the real-host editor tests. Set `verdict_label` ("ardour editor", ...) first.
#   verdict NAME DETAILS CONDITION...   runs the condition and prints PASS or FAIL (with details)
#   give_up NAME [DETAILS]              a failure after which nothing else can be checked
#   stop_host PID                       ends a host; SIGKILL after 5 s for one that ignores SIGTERM
#   start_dummy_jack NAME FRAMES        a JACK server of its own (dummy back end, 48 kHz)
#   end_host_session                    the EXIT trap: ends the helper, the host and jackd the script
#                                       started (helper_pid, host_pid, jackd_pid), the X session, and
#                                       removes $work

source "$(dirname "${BASH_SOURCE[0]}")/../lib/verdict.sh"

give_up() {
    verdict "$1" "${2:-}" false
    echo "$verdict_label: $passed passed, $failed failed"
    exit 1
}

stop_host() {
    [[ -n "$1" ]] || return 0
    kill "$1" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null
    return 0
}

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x11-session.sh"

host_pid="" jackd_pid="" helper_pid=""
end_host_session() {
    [[ -n "$helper_pid" ]] && kill "$helper_pid" 2>/dev/null
    stop_host "$host_pid"
    [[ -n "$jackd_pid" ]] && kill "$jackd_pid" 2>/dev/null
    wait $helper_pid $host_pid $jackd_pid 2>/dev/null
    stop_x11_session
    rm -rf "$work"
}

# start_dummy_jack NAME FRAMES: a JACK server of the script's own (jackd_pid) on the dummy
# back end at 48 kHz and FRAMES a period, which no client may replace with one of its own.
start_dummy_jack() {
    export JACK_DEFAULT_SERVER="morvane-$1-$$" JACK_NO_START_SERVER=1
    source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/jack-leftovers.sh"
    clear_stale_jack_servers
    jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p "$2" >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 150); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
    jack_lsp >/dev/null 2>&1 || give_up "a JACK server" "$(tail -n 5 "$work/jackd.log")"
}

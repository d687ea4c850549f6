# Sourced by the real-host editor tests. Set `host_checks_label` ("ardour editor", ...) first.
#   verdict NAME DETAILS CONDITION...   runs the condition and prints PASS or FAIL (with details)
#   give_up NAME [DETAILS]              a failure after which nothing else can be checked
#   stop_host PID                       ends a host; SIGKILL after 5 s for one that ignores SIGTERM

passed=0
failed=0

verdict() {
    local name=$1 details=$2
    shift 2
    if "$@"; then
        echo "PASS [$host_checks_label] $name"
        passed=$((passed + 1))
    else
        echo "FAIL [$host_checks_label] $name"
        [[ -n "$details" ]] && sed 's/^/    /' <<<"$details"
        failed=$((failed + 1))
    fi
}

give_up() {
    verdict "$1" "${2:-}" false
    echo "$host_checks_label: $passed passed, $failed failed"
    exit 1
}

stop_host() {
    [[ -n "$1" ]] || return 0
    kill "$1" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null
    return 0
}

# Sourced by test scripts that count their checks. Set `verdict_label` ("deb", ...) first.
#   verdict NAME DETAILS CONDITION...   runs the condition and prints PASS or FAIL (with details)

passed=0
failed=0

verdict() {
    local name=$1 details=$2
    shift 2
    if "$@"; then
        echo "PASS [$verdict_label] $name"
        passed=$((passed + 1))
    else
        echo "FAIL [$verdict_label] $name"
        [[ -n "$details" ]] && sed 's/^/    /' <<<"$details"
        failed=$((failed + 1))
    fi
}

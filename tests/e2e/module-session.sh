#!/usr/bin/env bash
# Runs the project's host on a module with the commands of a session transcript and checks
# that the host prints exactly the transcript, command by command.
#   tests/e2e/module-session.sh [--wine] [--label NAME] HOST MODULE [TRANSCRIPT]
# With --wine, HOST is the Windows host and runs under Wine on a virtual display started here.
# NAME marks the result lines (default: wine or native).
# The transcript (default: module-session.txt beside this script) holds "> command" lines,
# each followed by the lines the host must print for it; lines starting with '#' are notes.
# Prints one PASS or FAIL line per command, then "N passed, N failed"; exits 1 on any failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
use_wine=false
label=""
while [[ "${1:-}" == --* ]]; do
    case "$1" in
        --wine) use_wine=true; shift ;;
        --label) label=${2:?}; shift 2 ;;
        *) break ;;
    esac
done
(($# >= 2)) || { echo "usage: $0 [--wine] [--label NAME] HOST MODULE [TRANSCRIPT]" >&2; exit 2; }
host=$1
module=$2
transcript=${3:-$here/module-session.txt}
[[ -n "$label" ]] || label=$($use_wine && echo "wine" || echo "native")

work=$(mktemp -d)
cleanup() {
    if $use_wine; then stop_wine_session; fi
    rm -rf "$work"
}
trap cleanup EXIT

if $use_wine; then
    source "$here/../../scripts/lib/wine-session.sh"
    start_wine_session
fi

grep -v '^#' "$transcript" > "$work/expected"
sed -n 's/^> //p' "$work/expected" > "$work/commands"

status=0
if $use_wine; then
    timeout 120 wine "$host" "$module" --script - < "$work/commands" > "$work/raw" 2> "$work/stderr" || status=$?
else
    timeout 120 "$host" "$module" --script - < "$work/commands" > "$work/raw" 2> "$work/stderr" || status=$?
fi
tr -d '\r' < "$work/raw" | sed -n '/^> /,$p' > "$work/actual"

# Splits a transcript into one file per command: block.0001, block.0002, ...
split_blocks() {
    mkdir -p "$2"
    awk -v dir="$2" '/^> / { file = sprintf("%s/block.%04d", dir, ++n) } { print > file }' "$1"
}
split_blocks "$work/expected" "$work/expected.d"
split_blocks "$work/actual" "$work/actual.d"

passed=0
failed=0
for expected in "$work"/expected.d/block.*; do
    actual="$work/actual.d/$(basename "$expected")"
    command=$(head -n 1 "$expected" | sed 's/^> //')
    if [[ -f "$actual" ]] && diff -q "$expected" "$actual" >/dev/null; then
        echo "PASS [$label] $command"
        passed=$((passed + 1))
    else
        echo "FAIL [$label] $command"
        if [[ -f "$actual" ]]; then
            diff -u --label expected --label actual "$expected" "$actual" | sed 's/^/    /' || true
        else
            echo "    the host printed nothing for this command"
        fi
        failed=$((failed + 1))
    fi
done

extra=$(comm -13 <(ls "$work/expected.d") <(ls "$work/actual.d") | wc -l)
if ((status == 0 && extra == 0)); then
    echo "PASS [$label] the host ran the whole session and exited with 0"
    passed=$((passed + 1))
else
    echo "FAIL [$label] the host exited with $status after $(ls "$work/actual.d" | wc -l) commands"
    tr -d '\r' < "$work/raw" | sed -n '/^> /q; s/^/    host: /p'
    sed 's/^/    stderr: /' "$work/stderr" | tail -n 20
    failed=$((failed + 1))
fi

echo "$label: $passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Fuzzes the three readers of outside bytes (program files, state chunks, the settings file),
# and then call sequences: a host's against the VST 2.4 module (tests/fuzz/CallSequence.h) and
# against the CLAP plugin (ClapSequence.h), and the application's against its adapter
# (AppSequence.h), with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [SECONDS_PER_FUZZER]      (default 60)
# Each reader gets the seconds given; the three sequence fuzzers share them. Each fuzzer
# starts from the files in tests/fuzz/corpus/ and keeps what it learns in build/fuzz/corpus/.
# An input that breaks a reader is copied into tests/fuzz/regressions/, where the unit tests
# replay it from then on, and the run fails. The call sequences run on a virtual X display of
# their own, for the module's editor window; an input that breaks one is kept in
# tests/fuzz/regressions/<Name>Sequence/ (CallSequence for the module) and replayed with
# `build/fuzz/tests/fuzz/fuzz_<Name> FILE` (on a display for the module).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
readers=(ProgramFile StateChunk SettingsFile)

CC=clang CXX=clang++ cmake -S . -B build/fuzz --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF \
    -DMORVANE_DIST_DIR="$PWD/build/fuzz/dist"
sequences=(CallSequence ClapSequence AppSequence)
cmake --build build/fuzz -j 2 --target "${readers[@]/#/fuzz_}" "${sequences[@]/#/fuzz_}"

status=0
for reader in "${readers[@]}"; do
    corpus=build/fuzz/corpus/$reader
    crashes=build/fuzz/crashes/$reader
    mkdir -p "$corpus" "$crashes"
    log=build/fuzz/$reader.log
    if build/fuzz/tests/fuzz/fuzz_"$reader" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "tests/fuzz/corpus/$reader" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
        echo "fuzz: $reader: ${runs:-?} inputs in ${seconds} s, no fault"
    else
        status=1
        mkdir -p "tests/fuzz/regressions/$reader"
        cp "$crashes"/* "tests/fuzz/regressions/$reader/" 2>/dev/null || true
        echo "fuzz: $reader: FAULT, input kept in tests/fuzz/regressions/$reader (log: $log)"
        grep -m 20 -E 'ERROR|violated|SUMMARY|#[0-9] ' "$log" || true
    fi
done

# The sequences keep the editor's settings and any file it writes in a folder of their own,
# and find no file dialog program, so that the editor answers with its message window. The
# module's instance lives from one input to the next, so memory is checked for leaks once,
# after it is closed at the end, not after every input.
source scripts/lib/x11-session.sh
sequence_home=$(mktemp -d)
trap 'stop_x11_session; rm -rf "$sequence_home"' EXIT
mkdir -p "$sequence_home/bin"
share=$((seconds / ${#sequences[@]} > 0 ? seconds / ${#sequences[@]} : 1))
if ! start_x11_session; then
    status=1
    echo "fuzz: sequences: FAULT, no virtual X display"
    exit "$status"
fi
for sequence in "${sequences[@]}"; do
    corpus=build/fuzz/corpus/$sequence
    crashes=build/fuzz/crashes/$sequence
    mkdir -p "$corpus" "$crashes"
    log=build/fuzz/$sequence.log
    seeds=()
    [[ -d tests/fuzz/corpus/$sequence ]] && seeds=("tests/fuzz/corpus/$sequence")
    if env HOME="$sequence_home" XDG_CONFIG_HOME="$sequence_home/config" PATH="$sequence_home/bin" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$sequence_home/no-bus" \
        ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer || true)" \
        build/fuzz/tests/fuzz/fuzz_"$sequence" -max_total_time="$share" -len_control=0 -max_len=4096 \
        -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        figures=$(grep -o 'sequence: [0-9].*' "$log" | tail -1)
        echo "fuzz: $sequence: $(cut -d';' -f1 <<<"$figures"), no fault"
        cut -d';' -f2- -s <<<"$figures" | sed 's/^ */fuzz: '"$sequence"': /'
    else
        status=1
        mkdir -p "tests/fuzz/regressions/$sequence"
        cp "$crashes"/* "tests/fuzz/regressions/$sequence/" 2>/dev/null || true
        echo "fuzz: $sequence: FAULT, input kept in tests/fuzz/regressions/$sequence (log: $log)"
        grep -m 20 -E 'ERROR|violated|SUMMARY|#[0-9] ' "$log" || true
    fi
done
exit "$status"

#!/usr/bin/env bash
# Fuzzes the three readers of outside bytes (program files, state chunks, the settings file)
# with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [SECONDS_PER_READER]      (default 60)
# Each reader starts from the files in tests/fuzz/corpus/ and keeps what it learns in
# build/fuzz/corpus/. An input that breaks a reader is copied into tests/fuzz/regressions/,
# where the unit tests replay it from then on, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
readers=(ProgramFile StateChunk SettingsFile)

CC=clang CXX=clang++ cmake -S . -B build/fuzz --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF \
    -DMORVANE_DIST_DIR="$PWD/build/fuzz/dist"
cmake --build build/fuzz -j 2 --target "${readers[@]/#/fuzz_}"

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
exit "$status"

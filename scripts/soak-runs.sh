#!/usr/bin/env bash
# Runs the soak N times one after another and prints each run's memory figures and verdict, for a
# gate that must pass or fail the same way every time. Usage:
#   scripts/soak-runs.sh [runs] [build dir]        # e.g. scripts/soak-runs.sh 10
#   REELBOX_SOAK_LEAK_BYTES=64 scripts/soak-runs.sh 10   # a leak of 64 bytes per edit: must fail
# Any REELBOX_SOAK_* variable in the environment reaches the test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
build_dir=${2:-build}
program="$build_dir/tests/reelbox_tests_realtime"
passed=0
for ((run = 1; run <= runs; ++run)); do
    log=$(mktemp)
    if "$program" --gtest_filter='Soak.*' >"$log" 2>&1; then
        verdict=pass
        passed=$((passed + 1))
    else
        verdict=FAIL
    fi
    echo "run $run: $verdict"
    grep -E '^soak: (live heap|mallinfo2|VmRSS)' "$log" | sed 's/^/    /'
    rm -f "$log"
done
echo "$passed of $runs passed"

#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit tests, the renderer end to end, the real
# host loaders, the Debian package (built, installed with apt-get, found by the hosts in the system
# folders and removed again: needs root or sudo) and the clang-format check. With
# REELBOX_WITH_SANITIZERS=1 it then runs the unit tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer and the concurrency tests under ThreadSanitizer
# (scripts/sanitizer-tests.sh). The soak (CTest label "soak", a few minutes) runs only with
# REELBOX_WITH_SOAK=1.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

build_dir=${REELBOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600 -LE soak
if [[ "${REELBOX_WITH_SOAK:-0}" == "1" ]]; then
    ctest --test-dir "$build_dir" --output-on-failure -L soak --no-tests=error
fi

scripts/check-format.sh

if [[ "${REELBOX_WITH_SANITIZERS:-0}" == "1" ]]; then
    scripts/sanitizer-tests.sh all
fi

#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit tests, real host loaders).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

build_dir=${REELBOX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600

scripts/check-format.sh

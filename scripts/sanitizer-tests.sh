#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each part in a build folder of its own:
#   address  the whole unit test suite and the fuzz corpus replay with AddressSanitizer,
#            LeakSanitizer and UndefinedBehaviorSanitizer;
#   thread   the concurrency and stress tests with ThreadSanitizer.
# Usage: scripts/sanitizer-tests.sh [address|thread|all]   (default: all)
# Any sanitizer finding fails its test: ASan and TSan stop at the first report, and UBSan is built
# without recovery (cmake/Sanitizers.cmake) and told to halt here as well.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=${1:-all}
jobs=$(nproc)
asan_dir=${REELBOX_ASAN_BUILD_DIR:-build-asan}
tsan_dir=${REELBOX_TSAN_BUILD_DIR:-build-tsan-ci}
# The tests that run threads against each other; everything else gains nothing under TSan.
tsan_tests=${REELBOX_TSAN_TESTS:-'Stress|Concurrency|Realtime|BackgroundScan|FolderScan\.|AddPathCommand|OnAThread'}

scripts/install-dependencies.sh

configure() {
    local dir=$1 sanitizer=$2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREELBOX_SANITIZE="$sanitizer" \
        -DREELBOX_BUILD_PLUGIN=OFF -DREELBOX_BUILD_BENCHMARKS=OFF
}

run_address() {
    local start=$SECONDS
    configure "$asan_dir" address
    cmake --build "$asan_dir" --parallel "$jobs"
    local built=$SECONDS
    # abort_on_error is left off: the report goes to the test's output and the test fails.
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$asan_dir" --output-on-failure --parallel "$jobs" --timeout 900
    echo "sanitizers: address part built in $((built - start)) s, tested in $((SECONDS - built)) s"
}

run_thread() {
    local start=$SECONDS
    configure "$tsan_dir" thread
    cmake --build "$tsan_dir" --parallel "$jobs" --target \
        reelbox_tests_stress reelbox_tests_engine reelbox_tests_window reelbox_tests_scan
    local built=$SECONDS
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir "$tsan_dir" --output-on-failure --parallel "$jobs" --timeout 900 -R "$tsan_tests" \
        --no-tests=error
    echo "sanitizers: thread part built in $((built - start)) s, tested in $((SECONDS - built)) s"
}

case "$parts" in
    address) run_address ;;
    thread) run_thread ;;
    all)
        run_address
        run_thread
        ;;
    *)
        echo "usage: $0 [address|thread|all]" >&2
        exit 2
        ;;
esac

#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each part in a build folder of its own:
#   address  the whole unit test suite and the fuzz corpus replay with AddressSanitizer,
#            LeakSanitizer and UndefinedBehaviorSanitizer;
#   thread   the concurrency and stress tests with ThreadSanitizer.
# Usage: scripts/sanitizer-tests.sh [address|thread|all]   (default: all)
# Both builds check the thread notes too (REELBOX_THREAD_CHECKS). Any sanitizer finding fails its test: ASan and TSan stop at the first report, and UBSan is built
# without recovery (cmake/Sanitizers.cmake) and told to halt here as well.
set -euo pipefail
cd "$(dirname "$0")/.."

parts=${1:-all}
jobs=$(nproc)
asan_dir=${REELBOX_ASAN_BUILD_DIR:-build-asan}
tsan_dir=${REELBOX_TSAN_BUILD_DIR:-build-tsan-ci}
# The tests that run threads against each other carry the CTest label "concurrency"
# (tests/CMakeLists.txt); everything else gains nothing under TSan.
tsan_label=${REELBOX_TSAN_LABEL:-concurrency}

scripts/install-dependencies.sh

# The parts run inside "||" lists, where "set -e" does not apply: every step checks its own status.
configure() {
    local dir=$1 sanitizer=$2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREELBOX_SANITIZE="$sanitizer" \
        -DREELBOX_BUILD_PLUGIN=OFF -DREELBOX_BUILD_BENCHMARKS=OFF -DREELBOX_THREAD_CHECKS=ON
}

run_address() {
    local start=$SECONDS status=0
    configure "$asan_dir" address || return 1
    cmake --build "$asan_dir" --parallel "$jobs" || return 1
    local built=$SECONDS
    # LeakSanitizer runs at every test's exit (JUCE is shut down by the test main); its only
    # suppression is a leak inside libvorbis on damaged Ogg files (scripts/lsan-suppressions.txt).
    # abort_on_error stays off: the report goes to the test's output and the test fails.
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan-suppressions.txt" \
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$asan_dir" --output-on-failure --parallel "$jobs" --timeout 900 -LE soak || status=1
    echo "sanitizers: address part built in $((built - start)) s, tested in $((SECONDS - built)) s"
    return $status
}

run_thread() {
    local start=$SECONDS status=0
    configure "$tsan_dir" thread || return 1
    # Everything the configuration builds (tests, renderer, fuzz replay; no plug-in, no
    # benchmarks), so that a labelled test in any program is there to run.
    cmake --build "$tsan_dir" --parallel "$jobs" || return 1
    local built=$SECONDS
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir "$tsan_dir" --output-on-failure --parallel "$jobs" --timeout 900 -L "$tsan_label" \
        --no-tests=error || status=1
    echo "sanitizers: thread part built in $((built - start)) s, tested in $((SECONDS - built)) s"
    return $status
}

# Both parts run even when the first fails, so one CI run reports every finding.
failed=()
case "$parts" in
    address) run_address || failed+=(address) ;;
    thread) run_thread || failed+=(thread) ;;
    all)
        run_address || failed+=(address)
        run_thread || failed+=(thread)
        ;;
    *)
        echo "usage: $0 [address|thread|all]" >&2
        exit 2
        ;;
esac

if ((${#failed[@]})); then
    echo "sanitizers: failed: ${failed[*]}" >&2
    exit 1
fi

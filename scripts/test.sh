#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in the normal build, and once
# more with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), so that every
# reader of files and replies also runs over the bad-input fixtures under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# The counts of the self-check runners (their tests already ran under ctest).
print_selfcheck_counts() {
    for runner in selfcheck_jukovant_tests selfcheck_jvtag_tests; do
        "$1/tests/selfcheck/$runner" --gtest_filter='*FreshTree' | grep ' self-checks: '
    done
}

scripts/build.sh
(cd "${JV_BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$jobs")
print_selfcheck_counts "${JV_BUILD_DIR:-build}"

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
JV_BUILD_DIR=build-asan scripts/build.sh -DJV_SANITIZE=ON -DJV_BUILD_BENCH=OFF
# id3lib hands out its frame iterators as a base class without a virtual destructor, and its
# callers can only delete them through that base: the size check of delete is off for that.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks inside system libraries (the window test's D-Bus connection) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
# The real program under Xvfb (the tests labelled window) is checked by the normal pass; the
# sanitizers see the same windows in the off-screen tests, and every reader of files, replies
# and remote codes in the quick suite.
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --label-exclude window)
print_selfcheck_counts build-asan

echo "== the threads of tag reading and scanning under ThreadSanitizer"
# Only the tests whose threads share data are built and run here (the two programs that
# tests/CMakeLists.txt makes for this pass); a full extra pass of everything would add little
# and take long.
cmake -S . -B build-tsan -G Ninja -DJV_WERROR=ON -DJV_TSAN=ON -DJV_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan --parallel "$jobs" --target threaded_tests threaded_window_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
build-tsan/tests/threaded_tests
QT_QPA_PLATFORM=offscreen build-tsan/tests/threaded_window_tests

#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test once in the normal build. Then the
# build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) makes and runs again
# the programs whose tests hand outside input to a reader (READS_INPUT in tests/CMakeLists.txt:
# files, pictures and skins, the library's records, playlists, settings read back, replies, the
# bus's calls, command lines, the remote's codes, the fuzz targets' seeds), so that every reader
# runs over the bad-input fixtures under the sanitizers; and the build with ThreadSanitizer
# (build-tsan/) makes and runs the tests whose threads share data.
# The normal build keeps line tables only as its debugging information (JV_LINE_TABLES).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
build=${JV_BUILD_DIR:-build}
# Precompiled headers pay on a few processors only (see CMakeLists.txt); nproc counts the ones
# this run may use.
pch=OFF
((jobs > 4)) || pch=ON

# The next build runs beside each pass of tests at the lowest priority: it takes only what the
# tests leave of the processors (the Xvfb checks wait for windows much of the time), so that
# the tests are hardly slowed and no processor stands idle. Its output comes after it.
background=
background_log=
start_background_build() {
    background_log=$1
    shift
    # A session of its own, so that it can be stopped whole; where the kernel groups the
    # processes of a session for scheduling, the group gets the lowest priority too (a nice
    # value alone counts only inside its group, and the new group would weigh as much as the
    # tests).
    setsid bash -c 'echo 19 2>/dev/null >/proc/self/autogroup; exec nice -n 19 "$@"' _ "$@" \
        >"$background_log" 2>&1 &
    background=$!
}
finish_background_build() {
    # The tests are done: what is left of the build takes its share of the machine again, which
    # others may load (a priority raised back takes root; for another user it stays low).
    renice -n 0 -g "$background" >/dev/null 2>&1 || true
    echo 0 2>/dev/null >"/proc/$background/autogroup" || true
    if ! wait "$background"; then
        background=
        cat "$background_log"
        echo "test.sh: the build beside the tests failed" >&2
        exit 1
    fi
    background=
    tail -n 1 "$background_log"
}
stop_background_build() { [[ -z $background ]] || kill -- "-$background" 2>/dev/null || true; }
trap stop_background_build EXIT

# The counts of the self-check runners (their tests already ran under ctest).
print_selfcheck_counts() {
    for runner in selfcheck_jukovant_tests selfcheck_jvtag_tests; do
        "$1/tests/selfcheck/$runner" --gtest_filter='*FreshTree' | grep ' self-checks: '
    done
}

scripts/build.sh -DJV_LINE_TABLES=ON -DJV_PCH=$pch -DJV_UNITY=ON
start_background_build "$build/asan-build.log" \
    env JV_BUILD_DIR=build-asan scripts/build.sh -DJV_SANITIZE=ON -DJV_BUILD_BENCH=OFF \
    -DJV_PCH=$pch -DJV_UNITY=ON
(cd "$build" && ctest --output-on-failure --parallel "$jobs")
print_selfcheck_counts "$build"

echo "== the readers' tests under AddressSanitizer and UndefinedBehaviorSanitizer"
finish_background_build
# id3lib hands out its frame iterators as a base class without a virtual destructor, and its
# callers can only delete them through that base: the size check of delete is off for that.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks inside system libraries (the window test's D-Bus connection) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
# Only the tests whose threads share data are built and run under ThreadSanitizer (the two
# programs that tests/CMakeLists.txt makes for that pass); a full extra pass of everything
# would add little and take long.
start_background_build build-asan/tsan-build.log bash -c '
    cmake -S . -B build-tsan -G Ninja -DJV_WERROR=ON -DJV_TSAN=ON -DJV_BUILD_BENCH=OFF \
        -DJV_PCH="$2" -DJV_UNITY=ON >/dev/null &&
    cmake --build build-tsan --parallel "$1" --target threaded_tests threaded_window_tests' \
    _ "$jobs" "$pch"
# Under the sanitizers run the readers' tests of every layer; those of the window layers are
# programs of their own (controls_input_tests, player_input_tests, mainwindow_input_tests). The
# other window tests, and the real program under Xvfb (the tests labelled window), read no input
# that those do not: the normal pass runs them.
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --label-exclude window)
print_selfcheck_counts build-asan

echo "== the threads of tag reading and scanning under ThreadSanitizer"
finish_background_build
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
build-tsan/tests/threaded_tests
QT_QPA_PLATFORM=offscreen build-tsan/tests/threaded_window_tests

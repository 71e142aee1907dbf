#!/usr/bin/env bash
# The Xvfb checks' log helpers find a line written after the mark however much of the log
# follows it, under the checks' own shell options; and a line from before the mark is not
# taken for a new one.
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb-window.sh"
trap - ERR
name=log-marks-test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/Jukovant.log"

for n in $(seq 10); do echo "before the mark $n"; done >"$log"
mark_log
run_mark=$log_mark
{
    echo "MPRIS Quit: the library task is asked to stop"
    # Far more than a pipe holds after the line looked for, as a scan of thousands writes.
    for n in $(seq 20000); do echo "mdb::createSongFromFile: /music/Big $n/a long enough path.mp3"; done
    echo "the last line"
} >>"$log"

failed=0
expect_match() { "$@" || { echo "$name: not found: $*" >&2; failed=1; }; }
expect_none() { ! "$@" || { echo "$name: found though it should not be: $*" >&2; failed=1; }; }
expect_match logged "MPRIS Quit: the library task"
expect_match logged "the last line"
expect_match answered "MPRIS Quit: the library task"
expect_none logged "before the mark 3"
expect_none answered "never written"
exit "$failed"

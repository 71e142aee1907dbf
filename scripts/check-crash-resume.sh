#!/usr/bin/env bash
# Ends that store nothing themselves: kill -9 and the X server gone from under a playing song (a
# logout without a session manager). On its own Xvfb server a song of ten minutes is queued and
# plays: its place is kept when it starts and every 30 s of the program's clock while it plays,
# never while it is paused. kill -9, then a start: the song comes back within 30 s of where it
# played, waiting for Play. Play, then the X server is ended: the program stores its place on its
# way out, and a start on a new server takes the song up there.
# Usage: scripts/check-crash-resume.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-crash-resume
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 0
evening_song
xvfb_rebuild
xvfb_start
place_file="$JUKOVANT_CONFIG_DIR/place"
# The place is kept on the program's clock, which this check steps.
manual_clock
start_app first

kept() { grep -ac "Resume: place kept, row 0 $song at" "$log" || true; }
kept_at_least() { [[ $(kept) -ge $1 ]]; }
# The milliseconds of the place kept last.
kept_ms() {
    local line
    line=$(grep -a "Resume: place kept, row 0 $song at" "$log")
    line=${line##*$'\n'}
    line=${line##* at }
    echo "${line% ms*}"
}

queue_first_song "Long Evening"
expect "no place was kept when the song started" kept_at_least 1
wait_log "OnPlayStateChangeWmp:3:" || fail "the song did not play"
[[ -s $place_file ]] || fail "the place was kept, but $place_file holds nothing"
# A minute on (two steps of 5 % of ten minutes), then every 30 s while it plays: not before.
key_runs alt+f OnFastForward
key_runs alt+f OnFastForward
clock_step 29000
[[ $(kept) -eq 1 ]] || fail "a place was kept before 30 s had passed"
clock_step 1000
expect "no place was kept after 30 s of playing" kept_at_least 2
# Paused, a minute passes and nothing is written; played on, the 30 s count again.
key_runs alt+a OnMenuPause
clock_step 60000
[[ $(kept) -eq 2 ]] || fail "a place was kept while the song was paused"
key_runs alt+a OnMenuPause
clock_step 30000
expect "no place was kept after playing on for 30 s" kept_at_least 3
at=$(kept_ms)
((at >= 60000)) || fail "the place kept a minute into the song is $at ms"
[[ $(head -1 "$place_file") == "0 $at" ]] || fail "$place_file holds '$(head -1 "$place_file")'"
[[ -z "$(reg_string ResumeFile)" ]] || fail "a place reached the settings without a close"

# kill -9: the next start takes the song up where it was kept, waiting for Play.
kill -9 "$app"
{ wait "$app"; } 2>/dev/null || true
app=
start_app after-kill
expect_log_from_start() { expect "$2" answered "$1"; }
expect_log_from_start "Resume: the last run ended without closing" \
    "the start after kill -9 did not find the place kept"
expect_log_from_start "Resume: row 0 $song at $((at / 1000)) s waiting for Play" \
    "the start after kill -9 did not take the song up at $at ms"
shot after-kill

# Played on, then the X server ends under it: the program stores its place on its way out.
before=$(kept)
key_runs alt+p OnMenuPlay
expect_log "OnPlayStateChangeWmp:3:" "Play did not play the song taken up"
# Its start is kept where it starts, not where the file stood before the player went there.
expect "no place was kept when the song played on" kept_at_least $((before + 1))
[[ $(kept_ms) == "$at" ]] || fail "the song played on from $at ms was kept at $(kept_ms) ms"
before=$(kept)
mark_log
kill "$xvfb_pid"
wait "$xvfb_pid" || true
xvfb_pid='' xvfb_display=''
timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running without its display"
wait "$app" || true
app=
logged "Resume: the run ends while its window is open" ||
    fail "the end of the display was not noticed: $(tail -3 "$app_output")"
(($(kept) > before)) || fail "no place was kept as the display went"
last=$(kept_ms)
((last >= at)) || fail "the place kept as the display went, $last ms, is before $at ms"
[[ $(head -1 "$place_file") == "0 $last" ]] || fail "$place_file holds '$(head -1 "$place_file")'"

# A start on a new server takes the song up there.
rm -f "$work/display.fifo"
xvfb_start
start_app after-display
expect_log_from_start "Resume: row 0 $song at $((last / 1000)) s waiting for Play" \
    "the start after the display went did not take the song up at $last ms"
shot after-display
echo "$name: ok, kept at $at ms, then at $last ms as the display went ($work)"

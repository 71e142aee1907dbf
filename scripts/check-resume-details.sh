#!/usr/bin/env bash
# What a start that takes the evening up shows, on an Xvfb server and a session bus of its own:
# a song of ten minutes is played a minute on and the run closed; at the next start it waits
# for Play, and MPRIS (playerctl, as a phone reads it) says Paused at that minute, so that it
# shows what Play will do; Play goes on from there. The settings sheet opened and its Remote
# page looked at leaves Apply off. With the song's file gone, the next start says so in the
# status line ("File is unreadable ...") instead of nothing.
# Usage: scripts/check-resume-details.sh [JUKOVANT [WORK_FOLDER]]
# (needs playerctl and dbus-run-session)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-resume-details
for tool in playerctl dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
done
if [[ -z ${JV_CHECK_RESUME_BUS:-} ]]; then
    JV_CHECK_RESUME_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 0
evening_song
xvfb_rebuild
xvfb_start

# enabled TEXT: 0 or 1 for the shown control named TEXT.
enabled() {
    [[ $(answer "widget $1" widget) =~ enabled=([01]) ]] || fail "no control '$1' is shown"
    echo "${BASH_REMATCH[1]}"
}

# The first run: the song played two steps of 5 % on (a minute), then the window closed.
start_app first
expect "no MPRIS player named jukovant on the bus" is Stopped status
queue_first_song "Long Evening"
expect_reads Playing status
key_runs alt+f OnFastForward
key_runs alt+f OnFastForward
exit_app
stored=$(reg_dword ResumeMilliseconds)
((stored >= 60000)) || fail "the close stored $stored ms"

# Taken up, the song waits for Play: MPRIS says Paused where it stands; Play goes on there.
start_app waiting
wait_log "Resume: row 0 .* waiting for Play" || fail "the start did not take the song up"
expect_reads Paused status
expect_reads "Long Evening" metadata xesam:title
position=$(ctl position)
((${position%.*} == stored / 1000)) || fail "MPRIS tells the song waiting at $position s"
shot waiting
# The settings sheet, its Remote page looked at: nothing changed, Apply stays off.
open_settings
press "$sheet" ctrl+Tab ctrl+Tab
caught_up
shot remote-page
[[ $(enabled Apply) == 0 ]] || fail "Apply is on with nothing changed on the Remote page"
press "$sheet" Escape
gone settings "$sheet"
find_window
ctl play
expect_reads Playing status
position=$(ctl position)
((${position%.*} >= stored / 1000)) || fail "Play went on from $position s, not from the minute"
exit_app

# The song's file gone: the start says so in the status line.
mv "$song" "$work/moved.mp3"
start_app gone
wait_log "Resume: the file is gone: $song" || fail "the start did not miss the gone file"
caught_up
shown=$(answer status status)
shot gone
[[ $shown == "File is unreadable Long Evening.mp3 | "* ]] ||
    fail "with the song's file gone the status line shows '$shown'"
echo "$name: ok ($work)"

#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server and its own session bus (dbus-run-session) and drives
# it as a desktop's media controls do, with playerctl over MPRIS: two songs of a minute are
# queued in the window, then pause, play, play/pause, next, stop, the volume and a position
# come from playerctl, and what playerctl reads back (status, title, volume, position) must
# follow; Quit ends the program.
# Usage: scripts/check-mpris.sh [JUKOVANT [WORK_FOLDER]]   (needs playerctl and dbus-run-session)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-mpris
for tool in playerctl dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
done
# The whole check runs on a session bus of its own: no desktop's player is in the way.
if [[ -z ${JV_CHECK_MPRIS_BUS:-} ]]; then
    JV_CHECK_MPRIS_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source scripts/xvfb-window.sh

xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 2
album="$work/music/Zydeco/Longplay Band/Longplay Album"
mkdir -p "$album"
for n in One Two; do
    ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=60" -ar 8000 -c:a libmp3lame \
        -b:a 8k -metadata title="Longplay $n" -metadata artist="Longplay Band" \
        -metadata album="Longplay Album" -metadata genre="Zydeco" "$album/$n.mp3"
done
xvfb_rebuild
xvfb_start

ctl() { playerctl -p jukovant "$@" 2>/dev/null; }
# is VALUE CMD...: 0 when playerctl's answer to CMD is VALUE; expect_reads waits for it.
is() { local value=$1; shift; [[ "$(ctl "$@")" == "$value" ]]; }
expect_reads() {
    local value=$1
    shift
    expect "playerctl $* did not read '$value' (it read '$(ctl "$@" || true)')" is "$value" "$@"
}

start_app out
# The player is on the bus once the window is up.
expect "no MPRIS player named jukovant on the bus" is Stopped status
[[ "$(playerctl -l)" == *jukovant* ]] || fail "playerctl does not list jukovant"

# Both long songs into the playlist: the search finds them, a double-click on their album
# queues both, and the first starts to play.
press "$window" ctrl+f
caught_up
type_in "$window" "Longplay"
press "$window" Return
caught_up
wait_log "search: 2 songs found with 'Longplay' " || fail "search did not find the two songs"
queued() { [[ $(entries "$data/playlists/Last.m3u") -eq 2 ]]; }
# As the search leaves the lists, their rows begin 40 pixels further down (as in
# check-session-resume.sh).
read -r x y <<<"$(row_place albums 0 30)"
double_click "$x" $((y + 40))
expect "the album's two songs were not queued" queued
expect_reads Playing status
expect_reads "Longplay Band" metadata xesam:artist
first=$(ctl metadata xesam:title)
[[ $first == "Longplay One" || $first == "Longplay Two" ]] || fail "the title reads '$first'"

# Pause and play, as commands and as the one play/pause key.
ctl pause
expect_reads Paused status
ctl play
expect_reads Playing status
ctl play-pause
expect_reads Paused status
ctl play-pause
expect_reads Playing status

# Next: the other song, playing.
ctl next
other="Longplay One"
[[ $first == "$other" ]] && other="Longplay Two"
expect_reads "$other" metadata xesam:title
expect_reads Playing status

# Stop, and Play starts again.
ctl stop
expect_reads Stopped status
ctl play
expect_reads Playing status

# The volume goes to the window's slider and comes back.
ctl volume 0.4
expect_reads 0.400000 volume
ctl volume 0.15
expect_reads 0.150000 volume

# A position well into the song, which started again a moment ago, and on from there.
ctl position 40
moved() { local p; p=$(ctl position) && (($(printf '%.0f' "$p") >= 40)); }
expect "the position did not move to 40 s (it reads $(ctl position || true))" moved

shot playing
# Quit closes the window as its Exit button does: the program ends with status 0.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.jukovant /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after Quit"
app_status=0
wait "$app" || app_status=$?
app=
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
# The name goes with the program.
[[ "$(playerctl -l 2>/dev/null)" != *jukovant* ]] || fail "the player is still on the bus"
echo "$name: playerctl paused, played, skipped, set the volume and the position; Quit ended" \
    "the program (screenshots in $work)"

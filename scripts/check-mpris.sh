#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server and its own session bus (dbus-run-session) and drives
# it as a desktop's media controls do, with playerctl over MPRIS: three songs of a minute are
# queued in the window, then pause, play, play/pause, next, stop, the volume and a position
# come from playerctl, and what playerctl reads back (status, title, volume, position) must
# follow. A burst of 2,000 Next calls is answered call by call and moves 2,000 entries on with
# few songs opened; Quit ends the program. Started again, the program is sent Quit during a
# Complete Rebuild of a library of thousands of songs: the scan stops and the program ends.
# Usage: scripts/check-mpris.sh [JUKOVANT [WORK_FOLDER]]
# (needs playerctl, dbus-run-session, and python3-dbus and python3-gi for /usr/bin/python3)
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
for n in One Two Three; do
    sine_song 60 "$album/$n.mp3" -metadata title="Longplay $n" -metadata artist="Longplay Band" \
        -metadata album="Longplay Album" -metadata genre="Zydeco"
done
xvfb_rebuild
xvfb_start


start_app out
# The player is on the bus once the window is up.
expect "no MPRIS player named jukovant on the bus" is Stopped status
[[ "$(playerctl -l)" == *jukovant* ]] || fail "playerctl does not list jukovant"

# The three long songs into the playlist: the search finds them, a double-click on their
# album queues them, and the first starts to play.
search_library "Longplay" "3 songs"
queued() { [[ $(entries "$data/playlists/Last.m3u") -eq 3 ]]; }
# As the search leaves the lists, their rows begin 40 pixels further down (as in
# check-session-resume.sh).
read -r x y <<<"$(row_place albums 0 30)"
double_click "$x" $((y + 40))
expect "the album's three songs were not queued" queued
expect_reads Playing status
expect_reads "Longplay Band" metadata xesam:artist
# The playlist's songs in its order, by title; the playing one's place in it.
mapfile -t order < <(grep -av -e '^#' -e '^[[:space:]]*$' "$data/playlists/Last.m3u" |
    sed 's|.*/||; s|\.mp3\r*$||; s|^|Longplay |')
((${#order[@]} == 3)) || fail "the playlist holds ${order[*]}"
place_of() {
    local i
    for i in 0 1 2; do [[ ${order[$i]} == "$1" ]] && { echo "$i"; return 0; }; done
    fail "'$1' is not in the playlist (${order[*]})"
}
first=$(ctl metadata xesam:title)
at=$(place_of "$first")
# The song's length is the library's, measured from its frames.
length=$(ctl metadata mpris:length)
((length > 59000000 && length < 61000000)) || fail "the song's length reads $length"

# Pause and play, as commands and as the one play/pause key.
ctl pause
expect_reads Paused status
ctl play
expect_reads Playing status
ctl play-pause
expect_reads Paused status
ctl play-pause
expect_reads Playing status

# Next: the song after it, playing.
ctl next
at=$(((at + 1) % 3))
expect_reads "${order[$at]}" metadata xesam:title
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

# A burst of 2,000 Next calls, sent while the program is held still so that they wait for it
# all at once, as calls do that come faster than it can follow. Each is answered; together
# they move 2,000 entries on (2 in a playlist of 3), opening few songs on the way instead of
# 2,000 one after the other, and the window answers as soon as it has.
mark_log
kill -STOP "$app"
/usr/bin/python3 scripts/mpris-flood.py Next 2000 "$wait_seconds" >"$work/flood.out" 2>&1 &
flood=$!
extra_pids="$extra_pids $flood"
sent() { grep -q '^sent' "$work/flood.out"; }
until_true sent || { kill -CONT "$app"; fail "the burst was not sent: $(cat "$work/flood.out")"; }
kill -CONT "$app"
wait "$flood" || fail "not every call of the burst was answered: $(cat "$work/flood.out")"
get_status() {
    timeout "$wait_seconds" dbus-send --session --print-reply --reply-timeout=$((wait_seconds * 1000)) \
        --dest=org.mpris.MediaPlayer2.jukovant /org/mpris/MediaPlayer2 \
        org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
        string:PlaybackStatus >/dev/null
}
get_status || fail "the window did not answer after the burst"
at=$(((at + 2000) % 3))
expect_reads "${order[$at]}" metadata xesam:title
expect_reads Playing status
opens=$(tail -n +"$((log_mark + 1))" "$log" | grep -ac "InputOpen:" || true)
((opens >= 1 && opens <= 50)) || fail "the burst of 2,000 Next opened $opens songs"
logged "calls from the bus taken up together" || fail "the log does not say the calls were taken up together"

# Quit closes the window as its Exit button does: the program ends with status 0.
quit_app() {
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.jukovant \
        /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
}
quit_app
ended() {
    timeout "$wait_seconds" tail --pid="$app" -f /dev/null || return 1
    app_status=0
    wait "$app" || app_status=$?
    app=
}
ended || fail "still running after Quit"
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
# The name goes with the program.
[[ "$(playerctl -l 2>/dev/null)" != *jukovant* ]] || fail "the player is still on the bus"

# Quit during a Complete Rebuild of thousands of songs: the scan is asked to stop as its Abort
# button asks, and the program ends once it has, leaving no window behind (no summary of a scan
# that went on unseen).
"$python" scripts/make-library.py 200 "$work/big" --formats mp3 --jobs 2 --cache "$(fixture_cache)" \
    >"$work/make-big.log" 2>&1 || fail "make-library failed: $(tail -3 "$work/make-big.log")"
# The rebuild only reads them: the 60 copies are links to the same files.
for n in $(seq 60); do cp -al "$work/big" "$work/music/Big $n"; done
start_app rebuild
menu_button
submenu Down Right
press "$window" Down Down Return
question=$(appears 'rebuild question')
mark_log
press "$question" Return
# The scan's first line: on a busy machine the walk of 12,000 files before "Scan folders:" can
# take longer than one wait, and Quit is to come while the rebuild runs, wherever it stands.
expect_log "mdb::scanDirectories begin" "the rebuild did not start"
quit_app
windows_left() {
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ',' || true
}
ended || fail "still running after Quit during the rebuild (windows: $(windows_left))"
[[ $app_status -eq 0 ]] || fail "exit status $app_status after Quit during the rebuild"
# Quit may come while the scan is past its last chance to stop, or after it ended (playerctl
# itself may be slow to start on a busy machine); the order of the two is tested without timing
# in MprisTest. Either way the run ended cleanly above.
if logged "MPRIS Quit: the library task is asked to stop"; then
    if logged "The rebuild did not finish"; then
        ! logged "complete database build" || fail "the stopped scan went on to its summary"
    else
        echo "$name: the rebuild was past stopping when Quit came; the window closed after it"
    fi
else
    logged "complete database build" || fail "Quit did not ask the scan to stop"
    echo "$name: the rebuild had ended when Quit came"
fi
[[ -z "$(xdotool search --onlyvisible --name . 2>/dev/null)" ]] ||
    fail "windows are left: $(windows_left)"
echo "$name: playerctl paused, played, skipped, set the volume and the position; a burst of" \
    "2,000 Next moved on with $opens songs opened; Quit ended the program, also during a" \
    "Complete Rebuild (screenshots in $work)"

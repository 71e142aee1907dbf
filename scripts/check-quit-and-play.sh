#!/usr/bin/env bash
# Every way of ending the run stores the same evening, and Play starts a playlist that came back
# with nothing open. On its own Xvfb server, session bus and emulated Irman remote, three songs
# of a minute are queued and the second one is paused some way in; then the run is ended, again
# and again, by the exit button, the menu's Exit, the remote's Exit (which keeps the window open),
# MPRIS Quit, SIGTERM and SIGHUP. Before each end the song is taken a step further on; after it
# the stored entry and place must be the new ones and "Last" must hold the three songs. Then
# the song is stopped and the run ended, so that nothing is resumed: at the next starts the Play
# button, Alt+P, the remote's Play and MPRIS Play each start the selected entry; with the stored
# file gone, Play starts one all the same.
# Usage: scripts/check-quit-and-play.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-quit-and-play
for tool in playerctl dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
done
if [[ -z ${JV_CHECK_QUIT_BUS:-} ]]; then
    JV_CHECK_QUIT_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source scripts/xvfb-window.sh

# The remote's Exit (function 6) and Play (function 12), with no key delay.
exit_code=a1b2c3d4e5f6
play_code=112233445566
xvfb_setup "${1:-build/player/jukovant}" "${3:-}" 1 '"RemoteReceiverType"=dword:00000001\n'
keys='"006"=hex:a1,b2,c3,d4,e5,f6\n"006_desc"="Exit"\n"012"=hex:11,22,33,44,55,66\n"012_desc"="Play"\n'
emulator_start "${2:-build/tests/remote/irman-emulator}" '"InterKeyDelay"=dword:00000000\n'"$keys"
album="$work/music/Zydeco/Longplay Band/Longplay Album"
mkdir -p "$album"
songs=()
for n in One Two Three; do
    sine_song 60 "$album/$n.mp3" -metadata title="Longplay $n" -metadata artist="Longplay Band" \
        -metadata album="Longplay Album" -metadata genre="Zydeco" -metadata track="${#songs[@]}"
    songs+=("$album/$n.mp3")
done
xvfb_rebuild
xvfb_start

last_songs() { grep -c 'Longplay Album' "$data/playlists/Last.m3u" 2>/dev/null || true; }
# ended: waits for the program to end; its status in app_status.
ended() {
    timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after $1"
    app_status=0
    wait "$app" || app_status=$?
    app=
    [[ $app_status -eq 0 ]] || fail "exit status $app_status after $1"
}
remote_key() {
    local before
    before=$(grep -ac "OnSerialMsg  end" "$log" || true)
    send "$1"
    expect "the window never read the remote's key $1" \
        until_more "OnSerialMsg  end" "$before"
}
until_more() { [[ $(grep -ac "$1" "$log" || true) -gt $2 ]]; }
mpris() {
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.jukovant \
        /org/mpris/MediaPlayer2 "$@" >/dev/null || fail "MPRIS did not answer $*"
}

# The first run: the album queued, the second song played, paused and taken 3 steps on.
start_app first
search_library "Longplay" "3 songs"
queued() { [[ $(last_songs) -eq 3 ]]; }
read -r x y <<<"$(row_place albums 0 30)"
double_click "$x" $((y + 40))
expect "the album's three songs were not queued" queued
wait_log "InputOpen:.*Longplay" || fail "the queued album did not play"
key_runs alt+n OnNextSong
key_runs alt+a OnMenuPause
for _ in 1 2 3; do key_runs alt+f OnFastForward; done
stored=0

# stored_again ROAD: the entry stored by the end of the run that ROAD made is the paused second
# song, further on than before, and "Last" holds the three songs.
stored_again() {
    [[ "$(reg_dword ResumeRow)" == 1 ]] || fail "$1 stored row '$(reg_dword ResumeRow)'"
    [[ "$(reg_string ResumeFile)" == "${songs[1]}" ]] ||
        fail "$1 stored the file '$(reg_string ResumeFile)'"
    local now
    now=$(reg_dword ResumeMilliseconds)
    ((now > stored)) || fail "$1 stored $now ms, not more than the $stored ms before it"
    stored=$now
    [[ $(last_songs) -eq 3 ]] || fail "$1 left $(last_songs) songs in Last"
}
# again: a new run that takes the song up where it stood, waiting, and a step further on.
again() {
    mark_log
    start_app "$1"
    expect_log "Resume: row 1 ${songs[1]} at" "the $1 run did not resume the song"
    key_runs alt+f OnFastForward
}

exit_app
stored_again "the exit button"

again menu
menu_button
press "$window" x
ended "the menu's Exit"
stored_again "the menu's Exit"

# A burst of Exit presses (a held key, a flood) stores once it has been read, and the window
# goes on answering.
again remote
for _ in $(seq 300); do send "$exit_code"; done
remote_key "$exit_code"
caught_up
shown "$window" || fail "the remote's Exit closed the window"
stored_after() { (($(reg_dword ResumeMilliseconds) > stored)); }
expect "the remote's Exit stored nothing new" stored_after
stored_again "the remote's Exit"
# Killed now, the run has stored all it needs.
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=

again mpris
mpris org.mpris.MediaPlayer2.Quit
ended "MPRIS Quit"
stored_again "MPRIS Quit"

# burst SIGNAL: the signal sent to the program again and again until it has ended (a zombie
# that waits for this script), however long its teardown takes.
burst() {
    local state end=$((SECONDS + wait_seconds))
    while ((SECONDS < end)) && read -r _ _ state _ <"/proc/$app/stat" 2>/dev/null &&
        [[ $state != Z ]]; do
        kill -"$1" "$app" 2>/dev/null || true
    done
}
# A signal ends the run as Quit does, over an open box too; a burst of them, one that lasts
# into the program's own ending, ends it once and in good order.
for signal in TERM HUP; do
    again "sig$signal"
    [[ $signal == HUP ]] && open_settings
    burst "$signal"
    ended "SIG$signal"
    grep -aq "Quit: SIG$signal received" "$log" || fail "SIG$signal was not logged"
    stored_again "SIG$signal"
done

# Stopped and closed: nothing is stored to resume, the playlist stays.
again stop
key_runs alt+s OnMenuStop
exit_app
[[ -z "$(reg_string ResumeFile)" ]] || fail "a stopped song was stored: $(reg_string ResumeFile)"

# play_starts HOW: after a start that resumed nothing, HOW starts the selected entry.
play_starts() {
    mark_log
    start_app "play-$1"
    expect_log "Resume: no entry stored" "the start resumed something"
    "play_by_$1"
    expect_log "InputOpen:.*Longplay" "$1 opened nothing"
    expect_log "WMP playstate: 3" "$1 did not play"
    shot "play-$1"
    key_runs alt+s OnMenuStop
    exit_app
}
play_by_button() { click_at "$window" $(($(place play 1) + 5)) $(($(place play 2) + 5)); }
play_by_alt_p() { press "$window" alt+p; }
play_by_remote() { remote_key "$play_code"; }
play_by_mpris() { mpris org.mpris.MediaPlayer2.Player.Play; }
play_by_mpris_toggle() { mpris org.mpris.MediaPlayer2.Player.PlayPause; }
for how in button alt_p remote mpris mpris_toggle; do play_starts "$how"; done

# The stored file is gone: the start says so, and Play plays another entry.
start_app gone
press "$window" alt+p
wait_log "WMP playstate: 3" || fail "Play did not play before the file went"
key_runs alt+n OnNextSong
key_runs alt+a OnMenuPause
exit_app
[[ "$(reg_string ResumeFile)" == "${songs[1]}" ]] || fail "stored '$(reg_string ResumeFile)'"
mv "${songs[1]}" "$work/gone.mp3"
mark_log
start_app gone-start
expect_log "Resume: the file is gone: ${songs[1]}" "the start did not miss the gone file"
press "$window" alt+p
expect_log "InputOpen:.*Longplay" "Play opened nothing with the stored file gone"
expect_log "WMP playstate: 3" "Play did not play with the stored file gone"
exit_app
echo "$name: every way of ending stored the evening, and Play started a playlist with nothing" \
    "open (screenshots in $work)"

#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server, queues a song of 30 seconds, plays it, pauses it and
# takes it on with Alt+F, and closes. The next start shows the playlist again and opens the song
# where it stood, selected and waiting for Play; closed at once, it stores the same place. With
# ResumePlaying on, a third start plays it on from there. A fourth start clears the playlist
# and closes: the fifth comes up with an empty playlist and Previous.m3u holds the song. With a
# FIFO in place of Last.m3u, a sixth start comes up all the same and says in the log that the
# playlist cannot be read.
# Usage: scripts/check-session-resume.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-session-resume
source scripts/xvfb-window.sh

xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 3
mkdir -p "$work/music/Zydeco/Longplay Band/Longplay Album"
song="$work/music/Zydeco/Longplay Band/Longplay Album/01 Longplay Tune.mp3"
sine_song 30 "$song" -metadata title="Longplay Tune" -metadata artist="Longplay Band" \
    -metadata album="Longplay Album" -metadata genre="Zydeco"
xvfb_rebuild
xvfb_start


# The first run: the long song alone in the playlist, played, paused, 4 steps on, closed.
start_app first
search_library "Longplay" "1 song"
queue_first_song "Longplay Tune" 40
press "$window" alt+p
wait_log "InputOpen:.*Longplay Tune" || fail "no InputOpen in the log"
key_runs alt+a OnMenuPause
for _ in 1 2 3 4; do key_runs alt+f OnFastForward; done
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
[[ "$(reg_dword ResumeRow)" == 0 ]] || fail "no row 0 stored: $(reg_dword ResumeRow)"
[[ "$(reg_string ResumeFile)" == "$song" ]] || fail "stored file: $(reg_string ResumeFile)"
stored=$(reg_dword ResumeMilliseconds)
# Four steps of 5 % of the length (some 1.5 s) from where the pause found it.
((stored >= 5000 && stored < 30000)) || fail "stored position $stored ms"

# The second run: the playlist is back, the song opens where it stood and waits.
mark_log
start_app second
expect_log "Resume: row 0 $song at $((stored / 1000)) s waiting for Play" \
    "the second start did not resume the song waiting"
expect_log "InputOpen: $song" "the second start opened nothing"
shot resumed
logged "WMP playstate: 3" && fail "the second start played"
exit_app
logged "WMP playstate: 3" && fail "the second start played before it closed"
again=$(reg_dword ResumeMilliseconds)
((again >= stored - 1000 && again <= stored + 1000)) ||
    fail "the second close stored $again ms, not near $stored ms"

# The third run, with ResumePlaying on: it plays on from there.
sed -i 's/^\(\[HKEY_LOCAL_MACHINE\\Software\\Jukovant\]\)$/\1\n"ResumePlaying"=dword:00000001/' \
    "$registry"
mark_log
start_app third
expect_log "Resume: row 0 $song at .* s playing" "the third start did not resume playing"
expect_log "WMP playstate: 3" "the third start did not play"
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"

# The fourth run clears the playlist and closes: Last.m3u is saved empty and the list it held
# is kept as Previous.m3u.
last="$data/playlists/Last.m3u"
previous="$data/playlists/Previous.m3u"
start_app fourth
key_runs alt+c OnMenuClearplaylist
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
[[ -f $last && ! -s $last ]] || fail "the cleared playlist was not saved empty: $(head -c 200 "$last")"
grep -aqF "$song" "$previous" || fail "Previous.m3u does not hold the cleared list"

# The fifth run: the playlist is empty. A stored row 0 then lies past its end, which the log
# says; a playlist that came back would have it resumed instead.
sed -i -e "s|^\"ResumeFile\"=.*|\"ResumeFile\"=\"$song\"|" \
    -e 's|^"ResumeRow"=.*|"ResumeRow"=dword:00000000|' "$registry"
mark_log
start_app fifth
expect_log "Resume: row 0 is past the playlist's end; not resumed" \
    "the fifth start did not find the playlist empty"
logged "Resume: the playlist Last cannot be read" && fail "the empty playlist was taken as unreadable"
shot cleared
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"

# The sixth run: a FIFO where Last.m3u belongs neither holds up the start nor gets a box.
rm -f "$last"
mkfifo "$last"
mark_log
start_app sixth
expect_log "Resume: the playlist Last cannot be read: $last is not a regular file" \
    "the sixth start did not say that the FIFO cannot be read"
shot fifo
exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
# The close saves the empty playlist in its place; the FIFO is not kept as Previous.
[[ -f $last && ! -p $last ]] || fail "Last.m3u is still no regular file after the close"
grep -aqF "$song" "$previous" || fail "Previous.m3u lost the cleared list"
echo "$name: the playlist and the song came back where they stood, waiting and playing;" \
    "a cleared playlist stayed cleared and a FIFO held up nothing (screenshots in $work)"

#!/usr/bin/env bash
# Memory through an evening of short songs: the real program under Xvfb (null audio output)
# resumes a playlist of short songs and plays it through; its resident memory (VmRSS) is read
# when the first song opens, after 100 and after the last. Extra environment for the program
# (MALLOC_ARENA_MAX=2, say) goes before the command, as for any program.
# Usage: bench/playback/memory.sh [SONGS, default 500] [SECONDS_A_SONG, default 0.3]
set -euo pipefail
cd "$(dirname "$0")/../.."
name=bench-memory
songs=${1:-500}
length=${2:-0.3}
build=${BUILD:-build}
cmake --build "$build" --target jukovant jvtag >/dev/null
source scripts/xvfb-window.sh

work=$(mktemp -d)
music="$work/music/Bench/Tone Band/Tone Album"
mkdir -p "$music"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=$length" -ar 44100 \
    -c:a libmp3lame -b:a 64k -metadata title="Tone" -metadata artist="Tone Band" \
    -metadata album="Tone Album" -metadata genre="Bench" "$work/tone.mp3"
first=
for ((i = 1; i <= songs; i++)); do
    song=$(printf '%s/%04d Tone.mp3' "$music" "$i")
    cp "$work/tone.mp3" "$song"
    [[ -n $first ]] || first=$song
done
xvfb_setup "$build/player/jukovant" "$work" 0 \
    "\"ResumePlaying\"=dword:00000001\n\"ResumeRow\"=dword:00000000\n\"ResumeFile\"=\"$first\"\n"
mkdir -p "$data/playlists"
find "$music" -name '*.mp3' | sort | sed 's/$/\r/' >"$data/playlists/Last.m3u"
xvfb_rebuild
xvfb_start

rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$app/status"; }
opened() { grep -ac "InputOpen:" "$log" 2>/dev/null || true; }
at_least() { (($(opened) >= $1)); }
report() { printf '%-22s %6d MiB  (%d songs opened, %d s)\n' "$1" $(($(rss) / 1024)) "$(opened)" "$SECONDS"; }

SECONDS=0
start_app evening
until_true at_least 1 || fail "no song opened"
report "at the first song"
until_true at_least 100 || fail "100 songs did not open"
report "after 100 songs"
# A song a second at the least, however slow the machine.
wait_seconds=$((songs + 60))
until_true at_least "$songs" || fail "$songs songs did not open"
report "after $songs songs"
exit_app
rm -rf "$work"

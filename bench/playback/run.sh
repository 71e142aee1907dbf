#!/usr/bin/env bash
# Playback benchmark: time from "play" to the first audio handed to the output for a
# three-minute file of each format, beside the mpv program started on the same file; the CPU
# used while a FLAC file plays in real time (next to ffmpeg decoding it in real time, -re, as a
# peer figure) and while it is stopped; and the silence between songs (gaps.sh).
# Usage: bench/playback/run.sh [seconds of CPU measurement, default 60]
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --bench >/dev/null
seconds=${1:-60}
build=${BUILD:-build}
work=${TMPDIR:-/tmp}/jv-playback-bench
cmake --build "$build" --target playback-bench >/dev/null
mkdir -p "$work"
if [[ ! -f "$work/song.wma" ]]; then
    sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 180 sine 440 sine 554 vol 0.3
    ffmpeg -v error -y -i "$work/song.wav" -c:a libmp3lame -b:a 192k "$work/song.mp3"
    ffmpeg -v error -y -i "$work/song.wav" -c:a libvorbis -q:a 5 "$work/song.ogg"
    ffmpeg -v error -y -i "$work/song.wav" -c:a flac "$work/song.flac"
    ffmpeg -v error -y -i "$work/song.wav" -c:a wmav2 -b:a 192k "$work/song.wma"
fi
bench=$build/bench/playback-bench
echo "== time to first audio"
"$bench" first "$work"/song.{mp3,ogg,flac,wma,wav}
echo "== peer: the mpv program, from its start to its first audio"
"$bench" first-mpv "$work"/song.{mp3,ogg,flac,wma,wav}
echo "== CPU while playing FLAC ($seconds s)"
"$bench" cpu "$work/song.flac" "$seconds"
echo "== CPU while stopped (10 s)"
"$bench" stopped "$work/song.flac" 10
echo "== peer: ffmpeg decoding the same FLAC in real time ($seconds s)"
/usr/bin/time -f "   CPU %U s user + %S s system over %e s wall" \
    ffmpeg -v error -re -t "$seconds" -i "$work/song.flac" -f null -
bench/playback/gaps.sh

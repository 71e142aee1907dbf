#!/usr/bin/env bash
# ReplayGain benchmark: the editor's analysis of a 10-minute 44.1 kHz stereo 16-bit FLAC
# file (decoding included) beside the time `flac -d` needs to decode the same file.
# Usage: bench/replaygain/run.sh [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --bench >/dev/null
runs=${1:-5}
build=${BUILD:-build}
work=${TMPDIR:-/tmp}/jv-replaygain-bench
cmake --build "$build" --target replaygain-bench >/dev/null
mkdir -p "$work"
if [[ ! -f "$work/song.flac" ]]; then
    sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 600 pinknoise vol 0.3 \
        synth 600 sine amod 0.5 2>/dev/null
    flac -s -f -o "$work/song.flac" "$work/song.wav"
    rm -f "$work/song.wav"
fi
"$build/bench/replaygain-bench" "$work/song.flac" "$runs"
for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %U %S' -a -o "$work/decode.times" flac -s -d -f -o /dev/null "$work/song.flac"
done
sort -n "$work/decode.times" | head -1 |
    awk -v n="$runs" '{ printf "flac -d (decode only): best of %d runs %.3f s wall, %.3f s CPU\n", n, $1, $2 + $3 }'
rm -f "$work/decode.times"

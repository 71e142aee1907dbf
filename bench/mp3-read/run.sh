#!/usr/bin/env bash
# Reads the tags and play time of 2,000 mp3 files (two-minute songs: CBR, VBR with a Xing
# header, VBR without one, with ID3v2.3, ID3v2.4 and ID3v1 tags or none) through the tag
# facade, and prints the time and the bytes read. Usage: bench/mp3-read/run.sh [count]
# The files go to $TMPDIR/jv-mp3-bench (about 2 MB each) and stay for further runs;
# delete that folder afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-2000}
work=${TMPDIR:-/tmp}/jv-mp3-bench
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target JVTag >/dev/null
mkdir -p "$work"
g++ -std=c++20 -O2 -I. bench/mp3-read/Mp3ReadBench.cpp "$build"/JVTag/libJVTag.a \
    "$build"/util/libutil.a "$build"/platform/libplatform.a \
    $(pkg-config --libs flac++ flac vorbisfile vorbis ogg) -lid3 -lz -o "$work/Mp3ReadBench"

if [[ ! -d "$work/songs" ]]; then
    base=$work/base
    mkdir -p "$base"
    sox -n -r 44100 -c 2 -b 16 "$base/song.wav" synth 120 sine 440 sine 554 vol 0.3
    enc=(-v error -y -i "$base/song.wav" -c:a libmp3lame)
    ffmpeg "${enc[@]}" -b:a 128k -id3v2_version 0 "$base/cbr.mp3"
    ffmpeg "${enc[@]}" -b:a 128k -id3v2_version 0 -write_xing 0 "$base/cbr-noheader.mp3"
    ffmpeg "${enc[@]}" -q:a 4 -id3v2_version 0 "$base/vbr.mp3"
    ffmpeg "${enc[@]}" -q:a 4 -id3v2_version 3 -metadata title=T -metadata artist=A "$base/vbr-v23.mp3"
    ffmpeg "${enc[@]}" -b:a 128k -id3v2_version 4 -metadata title=T -metadata artist=A \
        -write_id3v1 1 "$base/cbr-v24.mp3"
    ffmpeg "${enc[@]}" -q:a 4 -id3v2_version 0 -write_xing 0 "$base/vbr-noheader.mp3"
    "$work/Mp3ReadBench" make "$work/songs" "$count" "$base"/cbr.mp3 "$base"/cbr-noheader.mp3 \
        "$base"/vbr.mp3 "$base"/vbr-v23.mp3 "$base"/cbr-v24.mp3 "$base"/vbr-noheader.mp3
fi

echo "== first read (page cache as the setup left it)"
"$work/Mp3ReadBench" read "$work/songs"
echo "== second read (files in the page cache)"
"$work/Mp3ReadBench" read "$work/songs"
if [[ -w /proc/sys/vm/drop_caches ]] && sync && echo 3 > /proc/sys/vm/drop_caches 2>/dev/null; then
    echo "== after dropping the page cache"
    "$work/Mp3ReadBench" read "$work/songs"
fi

#!/usr/bin/env bash
# Makes the small audio and picture fixtures in tests/data/audio/ with Debian's encoders.
# The files are committed; run this again only to remake them (results differ byte for
# byte between runs, since the encoders pick random stream serial numbers).
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data/audio
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One second of a 440 Hz tone and 0.7 s of 660 Hz, mono, 8 kHz: small but real audio.
sox -n -r 8000 -c 1 -b 16 "$tmp/a.wav" synth 1.0 sine 440 vol 0.5
sox -n -r 8000 -c 1 -b 16 "$tmp/b.wav" synth 0.7 sine 660 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$tmp/stereo.wav" synth 0.3 sine 440 sine 550 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$tmp/stereo1.wav" synth 1.0 sine 440 sine 550 vol 0.5

# Ogg Vorbis, made by oggenc.
oggenc -Q -q 0 -s 1001 -t "Sine Title" -a "Sine Artist" -l "Sine Album" -G "Test Genre" \
    -N 7 -d 2006 -c "COMMENTS=first comment" -c "ENCODER=jukovant fixtures" \
    -o "$out/tagged.ogg" "$tmp/a.wav"
oggenc -Q -q 0 -s 1002 -o "$out/untagged.ogg" "$tmp/b.wav"
oggenc -Q -q 0 -s 1003 -c "ARTIST=Upper" -c "artist=lower" -c "TITLE=T" -c "title=t2" \
    -o "$out/duplicates.ogg" "$tmp/a.wav"
oggenc -Q -q 0 -s 1004 -t "Stereo" -o "$out/stereo.ogg" "$tmp/stereo.wav"
# Two logical streams one after the other (chained), and two interleaved (multiplexed).
oggenc -Q -q 0 -s 1005 -t "Second link" -o "$tmp/second.ogg" "$tmp/b.wav"
cat "$out/tagged.ogg" "$tmp/second.ogg" > "$out/chained.ogg"
ffmpeg -v error -y -i "$out/untagged.ogg" -i "$tmp/second.ogg" -map 0 -map 1 -c copy \
    "$out/multiplexed.ogg"
# An Ogg stream that is not Vorbis.
flac -s -f --ogg -o "$out/oggflac.ogg" "$tmp/a.wav"

# FLAC, made by flac: tagged, with an empty comment block, and stereo CD-rate.
flac -s -f -T "TITLE=Flac Title" -T "ARTIST=Flac Artist" -T "ALBUM=Flac Album" \
    -T "GENRE=Test Genre" -T "TRACKNUMBER=3" -T "DATE=2007" -T "COMMENTS=flac comment" \
    -T "REPLAYGAIN_TRACK_GAIN=-3.25 dB" -o "$out/tagged.flac" "$tmp/a.wav"
flac -s -f -o "$out/untagged.flac" "$tmp/b.wav"
flac -s -f -T "TITLE=Stereo" -o "$out/stereo.flac" "$tmp/stereo.wav"

# WMA (ASF), made by ffmpeg's wmav2 encoder (24 kbit/s is its least at 8 kHz). ffmpeg puts the
# title and artist into the Content Description Object (and again into the extended one),
# the rest into the Extended Content Description Object; bitexact leaves its version out.
ffmpeg -v error -y -i "$tmp/a.wav" -fflags +bitexact -c:a wmav2 -b:a 24k \
    -metadata title="Wma Title" -metadata artist="Wma Artist" -metadata album="Wma Album" \
    -metadata genre="Test Genre" -metadata track=5 -metadata WM/Year=2008 \
    -metadata comment="wma comment" -metadata album_artist="Album Artist" \
    -metadata REPLAYGAIN_TRACK_GAIN="-2.5 dB" "$out/tagged.wma"
ffmpeg -v error -y -i "$tmp/b.wav" -map_metadata -1 -fflags +bitexact -c:a wmav2 -b:a 24k \
    "$out/untagged.wma"
# MP3, made by ffmpeg's LAME encoder: CBR and VBR, with and without the Xing/Info header
# that LAME puts in the first frame, MPEG-2 and MPEG-2.5 rates; then tags. -fflags +bitexact
# keeps ffmpeg's version out of the tags.
lame=(-v error -y -c:a libmp3lame -fflags +bitexact)
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -b:a 32k -id3v2_version 0 "$out/cbr.mp3"
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -b:a 32k -id3v2_version 0 -write_xing 0 \
    "$out/cbr-noheader.mp3"
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -q:a 9 -id3v2_version 0 "$out/vbr.mp3"
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -q:a 9 -id3v2_version 0 -write_xing 0 \
    "$out/vbr-noheader.mp3"
ffmpeg -i "$tmp/a.wav" "${lame[@]}" -b:a 8k -id3v2_version 0 "$out/mono8k.mp3"
sox -n -r 22050 -c 1 -b 16 "$tmp/m22.wav" synth 1.1 sine 440 vol 0.5
ffmpeg -i "$tmp/m22.wav" "${lame[@]}" -q:a 9 -id3v2_version 0 "$out/mpeg2.mp3"
tags=(-metadata title="Sine Title" -metadata artist="Sine Artist" -metadata album="Sine Album"
      -metadata genre="Jazz" -metadata track="7/12" -metadata date=2006)
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -b:a 32k -id3v2_version 3 "${tags[@]}" \
    "$out/tagged-v23.mp3"
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -b:a 32k -id3v2_version 4 "${tags[@]}" \
    -metadata title="Grüße ☺" "$out/tagged-v24.mp3"
# ID3v1 tags (ffmpeg writes them only partly): title, artist, album, year, comment, track
# (ID3v1.1) and genre number, each field padded with zero bytes.
field() { LC_ALL=C; printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
id3v1() {
    printf 'TAG'; field "$1" 30; field "$2" 30; field "$3" 30; field "$4" 4; field "$5" 28
    printf '\0'; printf "\\$(printf '%03o' "$6")"; printf "\\$(printf '%03o' "$7")"
}
{ cat "$out/cbr.mp3"; id3v1 "V1 Title" "V1 Artist" "V1 Album" 1999 "v1 comment" 5 17; } \
    > "$out/tagged-v1.mp3"
ffmpeg -i "$tmp/stereo1.wav" "${lame[@]}" -b:a 32k -id3v2_version 3 -metadata artist="V2 Artist" \
    "$tmp/v2-artist.mp3"
{ cat "$tmp/v2-artist.mp3"; id3v1 "V1 Title" "V1 Artist" "" 1999 "" 0 8; } \
    > "$out/tagged-both.mp3"

# Pictures: a small JPEG and PNG (their pixel sizes are checked by the tests), and a FLAC
# file carrying the JPEG in a PICTURE block.
ffmpeg -v error -y -f lavfi -i "color=c=red:s=40x30" -frames:v 1 "$out/cover.jpg"
ffmpeg -v error -y -f lavfi -i "color=c=blue:s=16x12" -frames:v 1 "$out/cover.png"
flac -s -f -T "TITLE=With Art" --picture="3||Front cover|40x30x24|$out/cover.jpg" \
    -o "$out/art.flac" "$tmp/b.wav"
ls -l "$out"

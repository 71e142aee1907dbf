#!/usr/bin/env bash
# The silence between songs as a listener hears it, for the mpv program as a peer: four 2 s
# tones of one album (mp3, Ogg Vorbis, FLAC, WMA) and an album cut from one continuous tone
# into three FLAC files, played through a PulseAudio server with a null sink that parec
# records. Prints the longest silence (5 ms windows below -60 dBFS) between the first and the
# last sound. The program itself is measured the same way, through its window, by the
# workplace's song-gaps.sh, which this script runs when it is there.
# Usage: bench/playback/gaps.sh   (needs pulseaudio, pulseaudio-utils, mpv, ffmpeg, sox)
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --bench >/dev/null
root=$PWD
work=$(mktemp -d)
pulse_pid=
trap '[[ -n $pulse_pid ]] && kill $pulse_pid 2>/dev/null; rm -rf "$work"' EXIT

i=0
for tone in 440:mp3 660:ogg 990:flac 550:wma; do
    i=$((i + 1))
    ffmpeg -v error -f lavfi -i "sine=frequency=${tone%:*}:duration=2:sample_rate=44100" -ac 2 \
        "$work/0$i.${tone#*:}" </dev/null
done
sox -n -r 44100 -c 2 -b 16 "$work/whole.wav" synth 6 sine 440 vol 0.3
for part in 0 1 2; do
    sox "$work/whole.wav" "$work/cut$part.flac" trim "$((part * 88200))s" 88200s
done

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run HOME=$work PULSE_SERVER=unix:$work/run/pulse/native
pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=rec rate=44100" >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 1 80); do pactl info >/dev/null 2>&1 && break; sleep 0.25; done
pactl set-default-sink rec

# Records the sink while the command runs, then prints the longest silence between sounds.
longest_gap() {
    parec -d rec.monitor --format=s16le --rate=44100 --channels=2 >"$work/rec.raw" &
    local rec=$!
    sleep 0.5
    "$@" >/dev/null 2>&1
    sleep 0.5
    kill $rec
    wait $rec 2>/dev/null || true
    python3 - "$work/rec.raw" <<'PY'
import array, math, sys
samples = array.array("h")
data = open(sys.argv[1], "rb").read()
samples.frombytes(data[: len(data) // 4 * 4])
left = samples[0::2]
window = 220                                  # 5 ms at 44.1 kHz
floor = 32768 * 10 ** (-60 / 20)
loud = []
for start in range(0, len(left) - window + 1, window):
    chunk = left[start:start + window]
    loud.append(math.sqrt(sum(s * s for s in chunk) / window) > floor)
if not any(loud):
    print("no sound recorded")
    sys.exit(0)
first, last = loud.index(True), len(loud) - 1 - loud[::-1].index(True)
longest = run = 0
for on in loud[first:last + 1]:
    run = 0 if on else run + 1
    longest = max(longest, run)
print(f"{longest * 5} ms")
PY
}

echo "== longest silence between songs (mpv $(mpv --version | head -1 | cut -d' ' -f2))"
echo "mpv, four formats:        $(longest_gap mpv --no-config --no-video --ao=pulse "$work"/0?.*)"
echo "mpv, one recording cut:   $(longest_gap mpv --no-config --no-video --ao=pulse "$work"/cut?.flac)"
kill $pulse_pid
pulse_pid=
shared=$root/../shared/bench/song-gaps.sh
if [[ -x $shared || -f $shared ]]; then
    echo "jukovant, four formats:   $(bash "$shared" "${BUILD:-build}/player/jukovant" | sed 's/.*: //')"
fi

#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server with its sound going to a PulseAudio server of the
# check's own, whose one sink (a null sink) parec records from its monitor. A song of white
# noise, loud from its first sample, is queued and played; the recording must begin with the
# song's first sample (within 5 ms), as a start that loses nothing does. Then Stop, a
# listener's moment, Play, and the same check on the second start; then a close while it
# plays and a new start, which opens the song where it stood: after a moment, Play must
# begin with the sample it stood at. A measurement that a dropout spoilt (a machine too busy to
# feed the sound server in time, which the player logs) is taken again, three times at most.
# Usage: scripts/check-play-start.sh [JUKOVANT [WORK_FOLDER]]   (the recording lands there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-play-start
source scripts/xvfb-window.sh

for tool in pulseaudio parec pactl; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 1; }
done
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 3
sed -i 's/^"AudioOutput"="null"$/"AudioOutput"="pulse"/' "$registry"

# The song: 20 s of noise, FLAC so that what is played is exactly what was made.
album="$work/music/Static/Noise Band/Noise Album"
mkdir -p "$album"
song="$album/01 Start Noise.flac"
"$python" - "$work/noise.wav" <<'PY'
import struct, sys, wave
frames, state, data = 44100 * 20, 12345, bytearray()
for _ in range(frames * 2):
    state = (state * 1664525 + 1013904223) & 0xFFFFFFFF  # (its low bits repeat soon)
    magnitude = 2000 + (state >> 12) % 18000
    data += struct.pack("<h", magnitude if state & 0x80000000 else -magnitude)
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(44100)
    out.writeframes(bytes(data))
PY
ffmpeg -loglevel error -i "$work/noise.wav" -c:a flac -metadata title="Start Noise" \
    -metadata artist="Noise Band" -metadata album="Noise Album" -metadata genre="Static" "$song"
ffmpeg -loglevel error -i "$song" -f s16le -ac 2 -ar 44100 "$work/noise.raw"

# The sound server, its sockets and state in the work folder; no module but the sink and the
# socket. (Its memfd transport is off: PulseAudio 16 aborts on a memfd block that a recorder
# joining a playing sink has not registered yet.) parec asks for its default latency, two
# seconds: the server then holds back from the recording what it has not played yet, as it
# does for a desktop's recorders, and the recording comes that much late.
pulse="$work/pulse"
mkdir -p "$pulse"
chmod 700 "$pulse"
export PULSE_SERVER="unix:$pulse/native"
HOME="$pulse" XDG_RUNTIME_DIR="$pulse" PULSE_RUNTIME_PATH="$pulse" PULSE_STATE_PATH="$pulse" \
    XDG_CONFIG_HOME="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --enable-memfd=no --realtime=no --high-priority=no --log-target=stderr \
    -L "module-null-sink sink_name=rec rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$pulse/native" 2>"$work/pulse.log" &
extra_pids="$extra_pids $!"
server_answers() { pactl info >/dev/null 2>&1; }
expect "the PulseAudio server did not start" server_answers

xvfb_rebuild
xvfb_start
start_app first

recording="$work/recording.raw"
parec --device=rec.monitor --format=s16le --rate=44100 --channels=2 --raw >"$recording" \
    2>"$work/parec.log" &
extra_pids="$extra_pids $!"
recorder_connected() { [[ -n "$(pactl list short source-outputs)" ]]; }
expect "parec did not connect" recorder_connected

# analyze onset|end|start ...: scripts/play-start-analyze.py on the recording and the song
# (it says what each mode reads).
analyze() { "$python" scripts/play-start-analyze.py "$recording" "$work/noise.raw" "$@"; }
heard_from() { analyze onset "$1" >/dev/null; }
gone_quiet() { analyze end >/dev/null; }
# measured WHAT FROM SAMPLE: waits for the first sound after frame FROM and checks that it is
# the song from SAMPLE on (within 5 ms); the sound's frame in $onset. 1 with the reason in $why
# when it is not.
measured() {
    local offset correlation later gap
    expect "$1: nothing was heard" heard_from "$2"
    onset=$(analyze onset "$2")
    read -r offset correlation later gap <<<"$(analyze start "$onset" "$3")"
    # (A loaded machine may let the server play a moment of silence amid the sound, which only
    # lowers the match; anything but the song matches near 0.)
    if ! "$python" -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.5 else 1)" "$correlation"; then
        why="what was heard is not the song (match $correlation)"
    elif ! "$python" -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.5 else 1)" "$later"; then
        why="half a second on, the sound was not the song from there (match $later, $gap frames"
        why+=" of silence amid it)"
    elif ((offset - $3 > 220 || $3 - offset > 220)); then
        why="the sound began $(((offset - $3) * 1000 / 44100)) ms from sample $3 ($offset)"
    else
        echo "$name: $1 began at sample $offset of the song, $3 expected (match $correlation;" \
            "half a second on $later, after $gap frames of silence amid the sound)"
        return 0
    fi
    return 1
}
# Whether the player told of a dropout since the mark: a machine too busy to feed the sound
# server in time ("underrun" in the engine's messages). The sound then lost samples whatever
# the start did. The engine tells it when it notices, which may be a moment late (the wait is
# spent only on a measurement that failed).
dropout_told() {
    local wait_seconds=10
    until_true logged " mpv: .*underrun"
}
# starts_at WHAT AGAIN: measures the start that the last Play made, from frame $from, against
# sample $sample; a measurement spoilt by a dropout is taken again after AGAIN (a function that
# sets $from and $sample for a new Play of the same kind), four times at most. A start that
# failed without a dropout fails the check at once. When a dropout spoilt every try, the
# machine did not play in real time and nothing was measured: the check ends with status 77,
# which its test takes for a skip, and says why.
starts_at() {
    local attempt
    for attempt in 1 2 3 4; do
        measured "$1" "$from" "$sample" && return 0
        dropout_told || fail "$1: $why"
        echo "$name: $1: $why, after a dropout that the player told of; once more"
        "$2"
    done
    echo "$name: $1: a dropout of the sound server spoilt each of four tries (the machine did" \
        "not feed it in time): nothing was measured" >&2
    exit 77
}
# The frame after the last sound recorded, once half a second of quiet follows it: where the
# next start is looked for. (A dropout amid a song may be as long as that; the end of the
# recording is past the whole song.)
quiet_end() {
    expect "the sound went on" gone_quiet
    analyze end
}
# A listener's moment before Play, on the sound server's clock (the recording grows as the
# sink plays): three seconds.
frames() { echo $(($(stat -c %s "$recording") / 4)); }
grown_to() { (($(frames) >= $1)); }
listener_waits() { expect "the recording stopped growing" grown_to $(($(frames) + 3 * 44100)); }

# Play from Stopped: Stop, and once the recording has gone quiet and a moment has passed, Play.
play_after_stop() {
    key_runs alt+s OnMenuStop
    listener_waits
    from=$(quiet_end)
    mark_log
    press "$window" alt+p
    expect_log "WMP playstate: 3" "Alt+P after Stop did not play"
    sample=0
}
# Closed while it plays, the next start opens the song where it stood and waits for Play.
play_after_restart() {
    local stood
    exit_app
    [[ $app_status -eq 0 ]] || fail "exit status $app_status"
    stood=$(sed -n 's/^"ResumeMilliseconds"=dword:\([0-9a-f]*\).*/\1/p' "$registry" | tail -1)
    [[ -n $stood ]] || fail "no position stored at the close"
    stood=$((16#$stood))
    mark_log
    start_app second
    expect_log "Resume: row 0 .* waiting for Play" "the second start did not resume the song"
    listener_waits
    from=$(quiet_end)
    press "$window" alt+p
    expect_log "WMP playstate: 3" "Alt+P after the new start did not play"
    sample=$((stood * 441 / 10))
}

# The server hands the recorder its first sound two seconds after it connects. Should the
# player open its stream before then, as a quick machine lets it, the server takes the song's
# first moment out of the recording when it mixes anew for the first Play: the recording has
# begun before anything is played.
listener_waits

# The noise song, found by the search and queued; Alt+P opens it and plays it.
search_library "Start Noise" "1 song"
queue_first_song "Start Noise" 40
mark_log
press "$window" alt+p
expect_log "WMP playstate: 3" "Alt+P did not play"
from=0
sample=0
starts_at "the first Play" play_after_stop

play_after_stop
starts_at "Play after Stop" play_after_stop

play_after_restart
starts_at "Play of the resumed song" play_after_restart

exit_app
[[ $app_status -eq 0 ]] || fail "exit status $app_status"
echo "$name: every start began with the sample it should (recording in $work)"

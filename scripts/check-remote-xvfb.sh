#!/usr/bin/env bash
# Drives jukovant from an emulated Irman remote on a pseudo-terminal, on its own Xvfb server:
# the receiver starts on the main window once the lists are filled, a song is queued with the
# mouse and stopped with Alt+S, then the learned Play code starts it; the same code again
# within the key delay is dropped and counts after it; twelve bytes in one write are no code.
# Usage: scripts/check-remote-xvfb.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
set -euo pipefail
cd "$(dirname "$0")/.."
jukovant=$(realpath "${1:-build/player/jukovant}")
emulator=$(realpath "${2:-build/tests/remote/irman-emulator}")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
data="$XDG_DATA_HOME/jukovant"
log="$data/Jukovant.log"
fail() { echo "check-remote-xvfb: $*" >&2; exit 1; }

python3 scripts/make-library.py 4 "$work/music" --data "$data" --formats mp3 --jobs 2 \
    >"$work/make.log" 2>&1 || fail "make-library failed: $(tail -3 "$work/make.log")"

xvfb_pid=
app=
emulator_pid=
cleanup() {
    exec 6>&- 2>/dev/null || true
    for pid in $app $emulator_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The emulator names its pty on its first line and sends each hex line written to fd 6.
mkfifo "$work/emulator.in" "$work/emulator.out"
"$emulator" <"$work/emulator.in" >"$work/emulator.out" 2>"$work/emulator.err" &
emulator_pid=$!
exec 6>"$work/emulator.in"
read -r -t 10 port <"$work/emulator.out" || fail "the emulator named no port"
send() { echo "$1" >&6; }

# Play (function 12) learned as 11 22 33 44 55 66, with a key delay of 1500 ms.
play=112233445566
mkdir -p "$JUKOVANT_CONFIG_DIR"
cat >"$JUKOVANT_CONFIG_DIR/registry" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Jukovant]
"AudioOutput"="null"
"Logging"=dword:00000001
"RemoteReceiverType"=dword:00000001

[HKEY_LOCAL_MACHINE\\Software\\Jukovant\\Irman]
"Port"="$port"
"InterKeyDelay"=dword:000005dc
"012"=hex:11,22,33,44,55,66
"012_desc"="Play"
REG
"$jukovant" rebuild >"$work/rebuild.log" 2>&1 || fail "rebuild failed"

mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -br -nolisten tcp 5>"$work/display.fifo" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$work/display.fifo" || fail "Xvfb did not start"
export DISPLAY=":$number"

"$jukovant" >"$work/out.log" 2>&1 &
app=$!
shot() { sleep "${2:-0.5}"; import -window root "$work/$1.png"; }
count() { grep -ac "$1" "$log" || true; }
waitlog() {
    for _ in $(seq 50); do grep -aq "$1" "$log" 2>/dev/null && return 0; sleep 0.2; done
    return 1
}

waitlog "Irman ready on $port" || fail "the receiver did not start on the window"
window=
for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '^Jukovant$' 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n "s/.*Geometry: //p") || continue
        [[ "$size" != "500x250" ]] && window=$w
    done
    [[ -n "$window" ]] && [[ $(xdotool search --onlyvisible --name '^Jukovant$' | wc -l) -eq 1 ]] &&
        break
    sleep 0.2
done
[[ -n "$window" ]] || fail "no main window"
xdotool windowfocus --sync "$window"

# Queue the first song with a double-click, then stop: only the remote starts it again.
eval "$(xdotool getwindowgeometry --shell "$window")"
places=$(grep -a "places:" "$log" | tail -1)
row=$(sed -n 's/.* row=\([0-9]*\).*/\1/p' <<<"$places")
read -r sx sy < <(sed -n "s/.* songs=\([-0-9]*\),\([-0-9]*\),.*/\1 \2/p" <<<"$places")
for _ in 1 2 3; do
    xdotool mousemove $((X + sx + 30)) $((Y + sy + row / 2)) click --repeat 2 --delay 60 1
    sleep 0.5
    grep -aq "mp3" "$data/playlists/Last.m3u" 2>/dev/null && break
done
grep -aq "mp3" "$data/playlists/Last.m3u" || fail "the double-click queued nothing"
xdotool key alt+s
waitlog "OnMenuStop" || fail "Alt+S did not stop"
[[ $(count "OnMenuPlay begin") -eq 0 ]] || fail "played before the remote said so"
shot stopped

plays() { count "OnMenuPlay begin"; }
messages() { count "OnSerialMsg  end"; }
# One key: waits until the window has read it, then reports the plays so far.
key() {
    local before
    before=$(messages)
    send "$1"
    for _ in $(seq 50); do [[ $(messages) -gt $before ]] && break; sleep 0.1; done
    [[ $(messages) -gt $before ]] || fail "the window never read the key $1"
    plays
}
sleep 2  # past the key delay of the start-up
mark=$(wc -l <"$log")
[[ $(key $play) -eq 1 ]] || fail "the learned Play code did not play"
[[ $(key $play) -eq 1 ]] || fail "a repeat within the key delay was not dropped"
for _ in $(seq 50); do tail -n +"$mark" "$log" | grep -aq "InputOpen:" && break; sleep 0.1; done
tail -n +"$mark" "$log" | grep -aq "InputOpen:" || fail "no InputOpen after the Play key"
shot playing 0
sleep 1.7
[[ $(key $play$play) -eq 1 ]] || fail "twelve bytes in one write counted as a key"
sleep 1.7
[[ $(key $play) -eq 2 ]] || fail "the key after the delay was dropped"
echo "check-remote-xvfb: ok ($work)"

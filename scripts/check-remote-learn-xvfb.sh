#!/usr/bin/env bash
# Learns the Play key of an emulated Irman on a pseudo-terminal through the Remote page of the
# settings sheet, on an Xvfb server of its own: Irman picked, Initialize, Learn, the Play row
# pressed, the emulator's code read, OK; the registry then holds the code, its description and
# the key delay, and the same code sent again plays.
# Usage: scripts/check-remote-learn-xvfb.sh [JUKOVANT [IRMAN_EMULATOR [WORK_FOLDER]]]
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
fail() { echo "check-remote-learn-xvfb: $*" >&2; exit 1; }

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

# The port is seeded: the page's radios name COM ports only, and the emulator is a pty.
mkdir -p "$JUKOVANT_CONFIG_DIR"
cat >"$JUKOVANT_CONFIG_DIR/registry" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Jukovant]
"AudioOutput"="null"
"Logging"=dword:00000001

[HKEY_LOCAL_MACHINE\\Software\\Jukovant\\Irman]
"Port"="$port"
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
shot() { sleep "${2:-0.7}"; import -window root "$work/$1.png"; }
waitlog() {
    for _ in $(seq 50); do grep -aq "$1" "$log" 2>/dev/null && return 0; sleep 0.2; done
    return 1
}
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
sleep 0.5
places=$(grep -a "places:" "$log" | tail -1)
read -r mx my < <(sed -n "s/.* menu=\([-0-9]*\),\([-0-9]*\),.*/\1 \2/p" <<<"$places")
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + mx + 5)) $((Y + my + 5)) click 1
sleep 0.7
xdotool key s
sheet=
for _ in $(seq 50); do
    sheet=$(xdotool getwindowfocus -f 2>/dev/null || true)
    [[ -n "$sheet" && "$sheet" != "$window" ]] && break
    sheet=
    sleep 0.2
done
[[ -n "$sheet" ]] || fail "no settings sheet"
sleep 0.7
sheet_click() {
    eval "$(xdotool getwindowgeometry --shell "$sheet")"
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    sleep 0.5
}
sheet_click 186 23
shot remote-page
# Irman in the type list, Initialize: the page opens the pty and the emulator answers "OK".
sheet_click 47 91
sheet_click 65 147
waitlog "Irman ready on $port" || fail "Initialize did not open the emulated Irman"
shot remote-initialized
# The port group shows under Initialize now. Learn, the Play row, then the code from the
# emulator; a key delay of 500 ms.
play=112233445566
sheet_click 33 267
sheet_click 339 426
send "$play"
sleep 1
shot remote-learned
sheet_click 178 293
xdotool key ctrl+a
xdotool type --delay 30 500
xdotool key Return
sleep 1.5
reg="$JUKOVANT_CONFIG_DIR/registry"
grep -aq '^"012"=hex:11,22,33,44,55,66' "$reg" || fail "no learned Play code in the registry"
grep -aq '^"012_desc"="Play"' "$reg" || fail "no description of the Play code"
grep -aq '^"InterKeyDelay"=dword:000001f4' "$reg" || fail "no key delay of 500 ms"

# A song queued with a double-click and stopped with Alt+S; the learned code then plays it.
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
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
mark=$(wc -l <"$log")
sleep 1
send "$play"
for _ in $(seq 50); do tail -n +"$mark" "$log" | grep -aq "InputOpen:" && break; sleep 0.1; done
shot playing
tail -n +"$mark" "$log" | grep -aq "InputOpen:" || fail "the learned Play code did not play"
echo "check-remote-learn-xvfb: ok ($work)"

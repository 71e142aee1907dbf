#!/usr/bin/env bash
# Starts jukovant on its own Xvfb server and checks what a person would see: the splash in
# the middle of the screen, cut to its shape (the desktop shows where the picture is pure
# red), then the box, which Return closes, and the program's exit status 0.
# Usage: scripts/check-window-start.sh [JUKOVANT [WORK_FOLDER]]   (screenshots land there)
set -euo pipefail
cd "$(dirname "$0")/.."
jukovant=${1:-build/player/jukovant}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A server of our own on the first free display number; -br gives a black desktop.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -br -nolisten tcp 2>"$work/xvfb.log")
read -r -t 20 number <&3
export DISPLAY=":$number"
xvfb_pid=$(pgrep -n -f "Xvfb -displayfd") || true
cleanup() { [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null; [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null; true; }
trap cleanup EXIT

"$jukovant" >"$work/out.log" 2>&1 &
app=$!

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
fail() { echo "check-window-start: $*" >&2; exit 1; }

# The splash: 500 x 250, centred on the 1280 x 1024 screen at (390, 387).
timeout 15 xdotool search --sync --onlyvisible --name '^Jukovant$' >/dev/null || fail "no splash"
sleep 0.3
import -window root "$work/splash.png"
middle=$(pixel "$work/splash.png" 640 512)
corner=$(pixel "$work/splash.png" 391 388)
[[ "$corner" == "0,0,0" ]] || fail "splash corner is $corner, not the desktop"
[[ "$middle" != "0,0,0" && "$middle" != "255,0,0" ]] || fail "splash middle is $middle"
[[ "$(pixel "$work/splash.png" 393 512)" != "0,0,0" ]] || fail "splash left edge missing"

# Then the box; Return answers it and the program ends with 0.
timeout 15 xdotool search --sync --onlyvisible --name '^Jukovant Start-up$' >/dev/null ||
    fail "no box"
sleep 0.3
import -window root "$work/box.png"
box=$(xdotool search --onlyvisible --name '^Jukovant Start-up$' | head -1)
# No window manager runs here: give the box the input focus ourselves.
xdotool windowfocus --sync "$box"
xdotool key Return
status=0
timeout 10 tail --pid="$app" -f /dev/null || fail "still running after Return"
wait "$app" || status=$?
app=
[[ $status -eq 0 ]] || fail "exit status $status"
echo "check-window-start: splash and box shown, exit 0 (screenshots in $work)"

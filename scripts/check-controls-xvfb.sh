#!/usr/bin/env bash
# Shows the control showcase on its own Xvfb server and drives it as a person would with
# xdotool: hover and click the play button, click a song and step down with the arrow key,
# click the volume channel, then the exit button. Each reaction the controls post is printed
# by the showcase; this script checks that they came, in order.
# Usage: scripts/check-controls-xvfb.sh [SHOWCASE [WORK_FOLDER]]   (a screenshot lands there)
set -euo pipefail
cd "$(dirname "$0")/.."
showcase=${1:-build/tests/controls/control_showcase}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
export JUKOVANT_CONFIG_DIR="$work/config"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The server's own pid from $!, so that only this server is ended, never another one that
# started at the same moment.
rm -f "$work/display.fifo"
mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1024x768x24 -br -nolisten tcp 5>"$work/display.fifo" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
# Waits last far longer than a loaded machine needs, so that only a real fault reaches them.
wait_seconds=${JV_WAIT_SECONDS:-60}
read -r -t "$wait_seconds" number <"$work/display.fifo" || { echo "check-controls-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
cleanup() { [[ -n "${app:-}" ]] && kill "$app" 2>/dev/null; [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null; true; }
trap cleanup EXIT
fail() { echo "check-controls-xvfb: $*" >&2; echo "--- output:" >&2; cat "$work/out.log" >&2; exit 1; }

"$showcase" --seconds $((wait_seconds * 2)) >"$work/out.log" 2>"$work/err.log" &
app=$!
window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Jukovant controls$' | head -1) ||
    fail "no window"
# No window manager runs here: the window keeps the place it asked for; give it the focus.
xdotool windowfocus --sync "$window"

# Waits until the output holds a line matching the pattern.
expect() {
    local end=$((SECONDS + wait_seconds))
    until grep -qE "$1" "$work/out.log"; do
        ((SECONDS < end)) || fail "no line matching '$1'"
        sleep 0.05
    done
}
# The pointer to a point of the window; the events that follow reach the program after it.
at() { xdotool mousemove --window "$window" "$1" "$2"; }

at 358 62
expect '^hover 30 '
xdotool click 1
expect '^button click play$'
at 80 113
xdotool click 1
expect '^list select 3$'
xdotool key Down
expect '^list select 4$'
at 574 120
xdotool click 1
expect '^slider ([89][0-9]|100)$'
import -window root "$work/controls.png"
at 442 46
xdotool click 1
expect '^button click exit$'
timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after Exit"
wait "$app" || fail "exit status $?"
app=
echo "check-controls-xvfb: hover, click, selection, key, slider and exit reached the program (screenshot in $work)"

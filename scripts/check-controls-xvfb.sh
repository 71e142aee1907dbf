#!/usr/bin/env bash
# Shows the control showcase on its own Xvfb server and drives it as a person would with
# xdotool: hover and click the play button, click a song and step down with the arrow key,
# click the volume channel, then the exit button. Each reaction the controls post is printed
# by the showcase; this script checks that they came, in order.
# Usage: scripts/check-controls-xvfb.sh [SHOWCASE [WORK_FOLDER]]   (a screenshot lands there)
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-controls-xvfb
source scripts/xvfb-window.sh
showcase=${1:-build/tests/controls/control_showcase}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
rm -f "$work/display.fifo" "$work/failure.told"
export JUKOVANT_CONFIG_DIR="$work/config"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
app='' xvfb_pid='' xvfb_display='' emulator_pid='' extra_pids=''
trap xvfb_cleanup EXIT
JV_SCREEN=1024x768x24 xvfb_start

app_output="$work/out.log"
"$showcase" --seconds $((wait_seconds * 2)) >"$app_output" 2>"$work/err.log" &
app=$!
window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Jukovant controls$' | head -1) ||
    fail "no window"

# Waits until the output holds a line matching the pattern.
printed() { grep -qE "$1" "$app_output"; }
expect_line() { expect "no line matching '$1'" printed "$1"; }

hover_at "$window" 358 62
expect_line '^hover 30 '
click_at "$window" 358 62
expect_line '^button click play$'
click_at "$window" 80 113
expect_line '^list select 3$'
press "$window" Down
expect_line '^list select 4$'
click_at "$window" 574 120
expect_line '^slider ([89][0-9]|100)$'
import -window root "$work/controls.png"
click_at "$window" 442 46
expect_line '^button click exit$'
timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after Exit"
wait "$app" || fail "exit status $?"
app=
echo "check-controls-xvfb: hover, click, selection, key, slider and exit reached the program (screenshot in $work)"

#!/usr/bin/env bash
# Exec to the main window shown and the resident memory 5 s after the start: jukovant on a
# generated library of 20,000 songs (or the count given) beside a bare Qt window showing a list
# of as many rows, in one run on an Xvfb server of its own. Each program is started once to
# warm the page cache (jukovant's first start also installs the shipped skins), then RUNS
# (default 5) times; the medians are the figures.
#   bench/startup/run.sh [WORK_FOLDER] [SONGS]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-startup-bench}")
songs=${2:-20000}
runs=${RUNS:-5}
build=${BUILD:-build}
cmake --build "$build" --target jukovant startup-bench bare-list-window >/dev/null

rm -rf "$work"
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY JUKOVANT_TEST_CONTROL JUKOVANT_TEST_CLOCK
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n' \
    >"$JUKOVANT_CONFIG_DIR/registry"
"$build/bench/startup-bench" library "$songs"

mkfifo "$work/display.fifo"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display.fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 30 number <"$work/display.fifo"
export DISPLAY=":$number"

bench="$build/bench/startup-bench"
echo "== bare Qt window, a list of $songs rows"
"$bench" time 1 1000 -- "$build/bench/bare-list-window" "$songs" >/dev/null
"$bench" time "$runs" 5000 -- "$build/bench/bare-list-window" "$songs"
echo "== jukovant, a library of $songs songs"
"$bench" time 1 1000 -- "$build/player/jukovant" >/dev/null
"$bench" time "$runs" 5000 -- "$build/player/jukovant"

#!/usr/bin/env bash
# The main window benchmark on generated libraries of 20,000 and 100,000 songs (or the counts
# given): start to painted window, list refills, memory. Offscreen unless DISPLAY is set.
#   bench/mainwindow/run.sh [WORK_FOLDER] [SONGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-/tmp/jukovant-mainwindow-bench}")
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(20000 100000)
build=${BUILD:-build}
cmake --build "$build" --target mainwindow-bench >/dev/null
for count in "${counts[@]}"; do
    rm -rf "$work/$count"
    mkdir -p "$work/$count"
    echo "== $count songs"
    "$build/bench/mainwindow-bench" "$count" "$work/$count" 2>/dev/null
done

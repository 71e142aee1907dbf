#!/usr/bin/env bash
# Fills a skinned list box with 100,000 song rows and scrolls it row by row on the offscreen
# platform; prints the fill time, the memory a row costs and the time of a scroll step's
# repaint, with the shipped skin's scroll images; writes a picture of the list to
# $TMPDIR/jv-listbox.png. Usage: bench/listbox/run.sh [rows] [steps]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target listbox-bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build"/bench/listbox-bench "${1:-100000}" "${2:-2000}" \
    resources/skins/JVClassic "${TMPDIR:-/tmp}/jv-listbox.png"

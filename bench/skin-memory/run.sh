#!/usr/bin/env bash
# The main window with a skin of very large bitmaps at a large text size (see
# SkinMemoryBench.cpp): a copy of JVClassic whose first COUNT (default 6) of six bitmaps are
# 8192x8192, at TEXT_SCALE percent (default 200). Release build in build-bench/ (or $BUILD);
# the skin (about 200 MB a bitmap) is made under WORK_FOLDER and left there for the next run.
#
#   bench/skin-memory/run.sh [COUNT] [TEXT_SCALE] [WORK_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-6}
scale=${2:-200}
work=$(realpath -m "${3:-/tmp/jukovant-skin-memory-bench}")
build=${BUILD:-build-bench}
names=(BackgroundPlaylist.bmp BackgroundLibrary.bmp BackgroundAlbumArt.bmp ButtonBackground.bmp
    BackgroundMain.bmp ScrollBackground.bmp)
skins="$work/skins"
mkdir -p "$skins"
skin="Huge$count"
if [[ ! -f "$skins/$skin/SkinDef.jvsd" ]]; then
    python3 bench/skin-memory/make-huge-skin.py resources/skins/JVClassic "$skins/$skin" 8192 \
        "${names[@]:0:$count}"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target skin-memory-bench >/dev/null
rm -rf "$work/home"
mkdir -p "$work/home"
"$build/bench/skin-memory-bench" "$skins" "$skin" "$scale" "$work/home" 2>/dev/null
grep -a "Skin: " "$work/home/Jukovant.log" | sed 's/^/log: /' || true

#!/usr/bin/env bash
# Times loading the default skin's bitmaps and composing a 1280x720 skinned background of
# three layers (see SkinBitmapsBench.cpp). Release build in build-bench/ (or $BUILD).
#
#   bench/skin-bitmaps/run.sh [ROUNDS] [SKIN_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-500}
skin=${2:-resources/skins/JVClassic}
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target skin-bitmaps-bench >/dev/null
"$build/bench/skin-bitmaps-bench" "$skin" "$rounds"

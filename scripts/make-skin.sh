#!/usr/bin/env bash
# Paints the default skin JVClassic into resources/skins/JVClassic and the program's built-in
# splash picture into controls/bitmaps/JVSplash.bmp: builds the small Qt program
# scripts/make-skin/make-skin.cpp and runs it without a display. The bitmaps and SkinDef.jvsd
# it writes are committed; run this again after changing the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$tmp/make-skin" scripts/make-skin/make-skin.cpp \
    $(pkg-config --cflags --libs Qt6Gui)
out=resources/skins/JVClassic
rm -f "$out"/*.bmp "$out"/SkinDef.jvsd
QT_QPA_PLATFORM=offscreen "$tmp/make-skin" "$out" controls/bitmaps/JVSplash.bmp
echo "make-skin: $(ls "$out" | wc -l) files in $out"

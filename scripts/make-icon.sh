#!/usr/bin/env bash
# Paints the program's icon, resources/icons/jukovant.png (256 x 256): the skin's record in
# its amber and dark blue, with a play sign. Needs ImageMagick; the PNG is committed, run this
# again after changing it.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p resources/icons
convert -size 256x256 xc:none \
    -fill '#161b22' -draw 'roundrectangle 8,8 247,247 40,40' \
    -fill '#0b0d11' -draw 'circle 128,128 128,28' \
    -stroke '#2a313c' -strokewidth 3 -fill none \
    -draw 'circle 128,128 128,48' -draw 'circle 128,128 128,68' \
    -stroke none -fill '#ffb000' -draw 'circle 128,128 128,86' \
    -fill '#161b22' -draw 'polygon 114,104 114,152 154,128' \
    -strip resources/icons/jukovant.png
echo "make-icon: resources/icons/jukovant.png"

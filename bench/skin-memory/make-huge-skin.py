#!/usr/bin/env python3
"""Writes a copy of a skin in which some bitmaps are replaced by very large ones, for the skin
memory benchmark: each large bitmap is SIDE x SIDE pixels of 24 bits, a band of the key colour
(magenta) round a shaded inside, so that scaling takes the keyed path as real skins do.

    make-huge-skin.py SOURCE_SKIN OUT_FOLDER SIDE NAME.bmp...
"""
import pathlib
import shutil
import struct
import sys

KEY = bytes((255, 0, 255))  # stored blue, green, red: magenta reads the same either way


def huge_bitmap(path, side):
    stride = (side * 3 + 3) // 4 * 4
    band = side // 16
    head = struct.pack("<2sIHHI", b"BM", 54 + stride * side, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, stride * side, 2835, 2835, 0, 0)
    keyed = (KEY * side).ljust(stride, b"\0")
    with open(path, "wb") as out:
        out.write(head + info)
        for y in range(side):
            if y < band or y >= side - band:
                out.write(keyed)
                continue
            shade = bytes((y * 255 // side, 96, 255 - y * 255 // side))
            row = KEY * band + shade * (side - 2 * band) + KEY * band
            out.write(row.ljust(stride, b"\0"))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    source, out, side, names = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), \
        int(sys.argv[3]), sys.argv[4:]
    if out.exists():
        shutil.rmtree(out)
    shutil.copytree(source, out)
    for name in names:
        huge_bitmap(out / name, side)
    print(f"make-huge-skin: {len(names)} bitmaps of {side}x{side} in {out}")


main()

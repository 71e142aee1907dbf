#!/usr/bin/env python3
"""Writes the seed bitmaps of the BMP fuzzer into tests/data/fuzz/BmpFuzzer/: one small file per
pixel format the reader takes (1, 4, 8 bits with a colour table, 16 bits 5-5-5 and with bit
fields, 24 bits, 32 bits plain and with bit fields) and a few it refuses (RLE, top-down, a
12-byte header). Run it again after changing it; the files are committed."""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests/data/fuzz/BmpFuzzer"


def bmp(width, height, bits, rows, table=(), compression=0, used=0, header=40):
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(bytes(r).ljust(stride, b"\0") for r in reversed(rows))
    colours = b"".join(struct.pack("<I", c) for c in table)
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, used, 0).ljust(header, b"\0")[:header]
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + colours + pixels


SEEDS = {
    "mono.bmp": bmp(5, 2, 1, [[0xA8], [0x50]], [0x000000, 0xFFFFFF]),
    "nibbles.bmp": bmp(3, 2, 4, [[0x12, 0x30], [0xF0, 0x10]],
                       [i * 0x111111 for i in range(16)]),
    "indexed.bmp": bmp(3, 2, 8, [[0, 1, 2], [3, 9, 1]], [0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF],
                       used=4),
    "rgb555.bmp": bmp(2, 2, 16, [[0x00, 0x7C, 0xE0, 0x03], [0x1F, 0x00, 0x10, 0x42]]),
    "rgb565.bmp": bmp(2, 1, 16, [[0x00, 0xF8, 0x1F, 0xF8]], [0xF800, 0x07E0, 0x001F],
                      compression=3),
    "truecolour.bmp": bmp(3, 3, 24, [[255, 0, 255] * 3, [0, 0, 255, 0, 255, 0, 255, 0, 0],
                                     [255, 255, 255] * 3]),
    "bgrx.bmp": bmp(2, 2, 32, [[0, 0, 255, 0, 255, 0, 255, 0], [1, 2, 3, 4, 5, 6, 7, 8]]),
    "fields32.bmp": bmp(2, 1, 32, [[255, 0, 0, 0, 0, 0, 255, 0]],
                        [0x000000FF, 0x0000FF00, 0x00FF0000], compression=3),
    "rle8.bmp": bmp(4, 1, 8, [[4, 1, 0, 1]], [0, 0xFFFFFF], compression=1, used=2),
    "topdown.bmp": bmp(2, -2, 24, [[1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]]),
    "core.bmp": bmp(2, 2, 24, [[1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12]], header=12),
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / name).write_bytes(data)
print(f"make-bmp-seeds: {len(SEEDS)} files in {OUT}")

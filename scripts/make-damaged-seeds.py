#!/usr/bin/env python3
"""Writes the seed files of the damaged-tag fuzzer into tests/data/fuzz/DamagedTagFuzzer/: the
Ogg and FLAC fixtures of tests/data/audio damaged the ways the readers mend or refuse (checksum
errors, missing pages, bytes between pages, a cut page; comment and picture blocks stating less
than they hold, a stream cut after its first block). Run it again after changing it; the files
are committed."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
AUDIO = ROOT / "tests/data/audio"
OUT = ROOT / "tests/data/fuzz/DamagedTagFuzzer"


def pages(data):
    at, found = 0, []
    while at + 27 <= len(data) and data[at:at + 4] == b"OggS":
        segments = data[at + 26]
        size = 27 + segments + sum(data[at + 27:at + 27 + segments])
        found.append((at, size))
        at += size
    return found


def blocks(data):
    at, found = 4, []
    while at + 4 <= len(data):
        found.append((data[at] & 0x7F, at))
        if data[at] & 0x80:
            break
        at += 4 + int.from_bytes(data[at + 1:at + 4], "big")
    return found


def restate(data, block_type, delta):
    out = bytearray(data)
    for kind, at in blocks(data):
        if kind == block_type:
            length = int.from_bytes(out[at + 1:at + 4], "big") + delta
            out[at + 1:at + 4] = length.to_bytes(3, "big")
            return bytes(out)
    raise SystemExit(f"no block of type {block_type}")


def seeds():
    ogg = (AUDIO / "tagged.ogg").read_bytes()
    flac = (AUDIO / "tagged.flac").read_bytes()
    art = (AUDIO / "art.flac").read_bytes()
    ogg_pages = pages(ogg)
    zeroed = bytearray(ogg)
    for at, _ in ogg_pages:
        zeroed[at + 22:at + 26] = b"\0\0\0\0"
    last_at, _ = ogg_pages[-1]
    yield "checksums.ogg", bytes(zeroed)
    yield "missing-page.ogg", ogg[:ogg_pages[1][0]] + ogg[ogg_pages[2][0]:]
    yield "junk.ogg", ogg[:last_at] + b"junk between pages" + ogg[last_at:]
    yield "cut.ogg", ogg[:-100]
    yield "comments-short.flac", restate(flac, 4, -10)
    yield "picture-short.flac", restate(art, 6, -20)
    yield "cut-after-streaminfo.flac", flac[:42]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in seeds():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()

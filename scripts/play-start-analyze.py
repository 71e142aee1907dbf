#!/usr/bin/env python3
"""Reads check-play-start.sh's recording of the sound server's sink against the song it played.

Usage: play-start-analyze.py RECORDING SONG onset FROM
       play-start-analyze.py RECORDING SONG end
       play-start-analyze.py RECORDING SONG start ONSET EXPECTED
       play-start-analyze.py --self-test

RECORDING and SONG are raw 16-bit stereo at 44,100 frames a second; only the left channel is
read. onset: the first sound at or after frame FROM, once 1.2 s of it are recorded (exit 1
until then). end: the frame after the last sound, once half a second of silence follows it
(exit 1 until it does; 0 when nothing was heard). start: where in the song (looked for 100 ms either side of frame EXPECTED) the
sound from frame ONSET comes from, how well it matches there (1 for the same samples at any
volume), how well the sound half a second later matches the song half a second on, and how
many frames of silence the server played amid the sound meanwhile.
"""

import array
import math
import random
import sys

QUIET = 64          # the song, a loud noise, is never this quiet
COMPARED = 8820     # 200 ms
HALF = 22050        # half a second


def left(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    return samples[0::2]


def correlation(heard, made):
    energy = math.sqrt(sum(a * a for a in heard) * sum(b * b for b in made))
    return sum(a * b for a, b in zip(heard, made)) / energy if energy else 0.0


def onset(rec, start):
    found = next((i for i in range(start, len(rec)) if abs(rec[i]) > QUIET), None)
    if found is None or len(rec) < found + 2 * HALF + COMPARED:
        return None
    return found


def end(rec):
    last = next((i for i in range(len(rec) - 1, -1, -1) if abs(rec[i]) > QUIET), -1)
    return last + 1 if len(rec) - (last + 1) >= HALF else None


def start(rec, song, at, expected):
    """(offset in the song, its match, the match half a second on, frames of silence amid)."""
    def match(offset, length):
        return correlation(rec[at:at + length], song[offset:offset + length])
    # A short stretch finds the place (a noise is like itself nowhere else), and 200 ms from
    # there tell whether it is the song as it was made.
    offsets = range(max(0, expected - 4410), expected + 4411)
    best = max(offsets, key=lambda offset: match(offset, 64))
    # Half a second on, it still plays on from there (a start made twice would not). A loaded
    # machine may let the server play silence amid the sound when the player is late: the song
    # then goes on that much later in the recording, and only that much. The noise is never
    # that quiet, so its frames are the recording's loud ones.
    loud = array.array("h", (x for x in rec[at:at + 2 * HALF + COMPARED] if abs(x) > QUIET))
    gap = HALF - sum(1 for x in rec[at:at + HALF] if abs(x) > QUIET)
    later = loud[HALF:HALF + COMPARED]
    on = correlation(later, song[best + HALF:best + HALF + COMPARED]) \
        if len(later) == COMPARED else 0.0
    return best, round(match(best, COMPARED), 3), round(on, 3), gap


def self_test():
    """Made-up recordings: a clean start, one with the server's silence amid it, one made twice."""
    rng = random.Random(7)
    song = array.array("h", (rng.choice((-1, 1)) * rng.randint(2000, 20000)
                             for _ in range(44100 * 4)))
    lead = array.array("h", [0] * 1000)
    cases = {
        "clean": lead + song[500:],
        "silence amid": lead + song[500:10500] + array.array("h", [0] * 3000) + song[10500:],
        "made twice": lead + song[500:10500] + song[500:],
        "quieter": lead + array.array("h", (x // 4 for x in song[500:])),
    }
    wanted = {"clean": True, "silence amid": True, "made twice": False, "quieter": True}
    failures = 0
    # The end of the last sound, with a dropout amid it and once the quiet after it is long
    # enough to tell.
    quiet = array.array("h", [0] * HALF)
    played = lead + song[:10000] + array.array("h", [0] * (HALF + 10)) + song[10000:20000]
    for rec, wanted_end in ((played + quiet, len(played)), (played + quiet[:HALF - 1], None),
                            (quiet, 0)):
        if end(rec) != wanted_end:
            print("self-test: the end read as %s, not %s" % (end(rec), wanted_end))
            failures += 1
    for name, rec in cases.items():
        at = onset(rec, 0)
        best, first, later, gap = start(rec, song, at, 500)
        passed = at == 1000 and best == 500 and first > 0.5 and later > 0.5
        if passed != wanted[name]:
            print("self-test: %s read as %s (onset %s, offset %d, match %s, later %s, gap %d)"
                  % (name, "good" if passed else "bad", at, best, first, later, gap))
            failures += 1
    return failures


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 1 if self_test() else 0
    rec = left(argv[1])
    mode = argv[3]
    if mode == "onset":
        found = onset(rec, int(argv[4]))
    elif mode == "end":
        found = end(rec)
    elif mode == "start":
        print(*start(rec, left(argv[2]), int(argv[4]), int(argv[5])))
        return 0
    else:
        print("play-start-analyze: unknown mode %s" % mode, file=sys.stderr)
        return 2
    if found is None:
        return 1
    print(found)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Keeps every key and click of the Xvfb checks behind the helpers that wait for the focus.

Run from the repository root: python3 scripts/check-xvfb-input.py [--root DIR] [--self-test]

A key, a typed text or a click sent to the display before its window holds the focus is lost
on a busy machine, and the check then fails far from the cause. scripts/xvfb-window.sh sends
them only once the window is shown and holds the focus (press, type_in, click_at, hover_at,
drag_at, xtest); no other script under scripts/ may send input to the display itself. Each
line that does is printed as file:line and makes the exit status 1. --self-test runs the check
on made-up lines and fails unless it flags exactly the bad ones.
"""

import argparse
import os
import re
import sys

# The one file that sends input itself: the helpers.
HELPERS = "xvfb-window.sh"

INPUT = re.compile(
    r"\bxdotool\b.*\b(key|keydown|keyup|type|click|mousedown|mouseup|mousemove|windowfocus)\b"
    r"|xtest-input\.py")


def bad_lines(text):
    """The numbers of the lines of a script that send input to the display themselves."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("#", 1)[0] if not line.lstrip().startswith("#") else ""
        if INPUT.search(code):
            found.append(number)
    return found


def check(root):
    scripts = os.path.join(root, "scripts")
    failures = 0
    for name in sorted(os.listdir(scripts)):
        if not name.endswith(".sh") or name == HELPERS:
            continue
        with open(os.path.join(scripts, name), encoding="utf-8") as f:
            for number in bad_lines(f.read()):
                print("scripts/%s:%d: input sent without waiting for the focus "
                      "(use press, type_in, click_at, hover_at, drag_at or xtest)" % (name, number))
                failures += 1
    return failures


def self_test():
    sample = "\n".join([
        'press "$window" Return',                               # 1 good
        'xdotool key Return',                                   # 2 bad
        'xdotool type --delay 30 "Blues"',                      # 3 bad
        'xdotool mousemove 10 10 click 1',                      # 4 bad
        'eval "$(xdotool getwindowgeometry --shell "$w")"',     # 5 good
        '# xdotool key Return in a comment',                    # 6 good
        'head -40 moves | python3 scripts/xtest-input.py play',  # 7 bad
        'xdotool windowfocus --sync "$box" key Escape',         # 8 bad
        'xdotool search --onlyvisible --name "Tag Edit"',       # 9 good
    ])
    found = bad_lines(sample)
    ok = found == [2, 3, 4, 7, 8]
    print("xvfb input self-test: " + ("ok" if ok else "FAILED, flagged lines %s" % found))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return 0 if self_test() else 1
    return 1 if check(args.root) else 0


if __name__ == "__main__":
    sys.exit(main())

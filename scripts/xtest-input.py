#!/usr/bin/env python3
"""Input for the display that a busy machine cannot pull apart.

    xtest-input.py click X Y [COUNT]   moves the pointer to X, Y and clicks button 1 COUNT
                                       times (2 by default): a double-click
    xtest-input.py type TEXT           types TEXT (letters, digits, blanks and . - _ / :)
    xtest-input.py play < MOVES        makes the moves of standard input, one a line:
                                       "press X Y" clicks button 1 at X, Y, "drag X Y DX DY"
                                       presses there, moves by DX, DY and lets go

Every request goes to the X server in one write, so the server stamps the events one moment
apart however long this process is kept waiting: a double-click never falls apart into two
single clicks, and the letters of a name reach a list's keyboard search as one word."""
import ctypes
import sys

SHIFT_L = 0xFFE1
NAMED = {" ": "space", ".": "period", "-": "minus", "_": "underscore", "/": "slash",
         ":": "colon"}


def connect():
    xlib = ctypes.CDLL("libX11.so.6")
    xtest = ctypes.CDLL("libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XStringToKeysym.restype = ctypes.c_ulong
    xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
    xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
    xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XKeycodeToKeysym.restype = ctypes.c_ulong
    xlib.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                        ctypes.c_ulong]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("xtest-input: cannot open the display")
    return xlib, xtest, display


def click(xlib, xtest, display, x, y, count):
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    for _ in range(count):
        xtest.XTestFakeButtonEvent(display, 1, 1, 0)
        xtest.XTestFakeButtonEvent(display, 1, 0, 0)


def play(xlib, xtest, display, lines):
    for line in lines:
        words = line.split()
        if not words:
            continue
        x, y = int(words[1]), int(words[2])
        xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
        xtest.XTestFakeButtonEvent(display, 1, 1, 0)
        if words[0] == "drag":
            xtest.XTestFakeMotionEvent(display, -1, x + int(words[3]), y + int(words[4]), 0)
        elif words[0] != "press":
            sys.exit(f"xtest-input: not a move: {line.strip()}")
        xtest.XTestFakeButtonEvent(display, 1, 0, 0)


def type_text(xlib, xtest, display, text):
    shift = xlib.XKeysymToKeycode(display, SHIFT_L)
    for char in text:
        name = NAMED.get(char, char)
        keysym = xlib.XStringToKeysym(name.encode())
        code = xlib.XKeysymToKeycode(display, keysym) if keysym else 0
        if not code:
            sys.exit(f"xtest-input: no key types {char!r}")
        shifted = xlib.XKeycodeToKeysym(display, code, 0) != keysym
        if shifted:
            xtest.XTestFakeKeyEvent(display, shift, 1, 0)
        xtest.XTestFakeKeyEvent(display, code, 1, 0)
        xtest.XTestFakeKeyEvent(display, code, 0, 0)
        if shifted:
            xtest.XTestFakeKeyEvent(display, shift, 0, 0)


def main():
    if sys.argv[1:2] != ["play"] and (len(sys.argv) < 3 or sys.argv[1] not in ("click", "type")):
        sys.exit(__doc__)
    xlib, xtest, display = connect()
    if sys.argv[1] == "play":
        play(xlib, xtest, display, sys.stdin.readlines())
    elif sys.argv[1] == "click":
        count = int(sys.argv[4]) if len(sys.argv) > 4 else 2
        click(xlib, xtest, display, int(sys.argv[2]), int(sys.argv[3]), count)
    else:
        type_text(xlib, xtest, display, sys.argv[2])
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


if __name__ == "__main__":
    main()

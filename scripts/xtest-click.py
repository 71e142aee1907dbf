#!/usr/bin/env python3
"""xtest-click.py X Y [COUNT]: moves the pointer to X, Y on $DISPLAY and clicks button 1
COUNT times (2 by default). Every request goes to the server in one write, so the server
stamps the clicks one moment apart however long a busy machine makes this process wait: a
double-click that cannot fall apart into two single ones."""
import ctypes
import sys


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    xlib = ctypes.CDLL("libX11.so.6")
    xtest = ctypes.CDLL("libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("xtest-click: cannot open the display")
    xtest.XTestFakeMotionEvent(display, -1, x, y, 0)
    for _ in range(count):
        xtest.XTestFakeButtonEvent(display, 1, 1, 0)
        xtest.XTestFakeButtonEvent(display, 1, 0, 0)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Sends COUNT calls of one method of Jukovant's MPRIS player (org.mpris.MediaPlayer2.jukovant)
in a burst, as a script in a loop or a key held down on a phone does: each call leaves without
waiting for the answer to the one before. Prints "sent" once every call has left this program,
then waits for the answers and prints "answered N failed M"; the exit status is 1 unless all
COUNT were answered without an error within TIMEOUT seconds.

    mpris-flood.py METHOD COUNT [TIMEOUT]      (METHOD of org.mpris.MediaPlayer2.Player)
"""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

NAME = "org.mpris.MediaPlayer2.jukovant"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    method, count = sys.argv[1], int(sys.argv[2])
    timeout = float(sys.argv[3]) if len(sys.argv) == 4 else 60.0
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    call = bus.get_object(NAME, PATH, introspect=False).get_dbus_method(method, PLAYER)
    loop = GLib.MainLoop()
    counts = {"answered": 0, "failed": 0}

    def done(key):
        counts[key] += 1
        if counts["answered"] + counts["failed"] == count:
            loop.quit()

    for _ in range(count):
        call(reply_handler=lambda *_: done("answered"),
             error_handler=lambda *_: done("failed"), timeout=timeout)
    bus.flush()
    print("sent", flush=True)
    GLib.timeout_add(int(timeout * 1000), loop.quit)
    loop.run()
    print(f"answered {counts['answered']} failed {counts['failed']}", flush=True)
    sys.exit(0 if counts["answered"] == count else 1)


if __name__ == "__main__":
    main()

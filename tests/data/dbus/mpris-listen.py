#!/usr/bin/python3
# Listens on the bus that DBUS_SESSION_BUS_ADDRESS names, as a desktop's media controls do,
# to the signals of the object /org/mpris/MediaPlayer2 (PropertiesChanged, Seeked) and prints
# each as one line of JSON: {"member": ..., "args": [...]}, D-Bus values as plain JSON (an
# object path as its text, booleans as true and false). Says "ready" once it listens.
import json
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib


def plain(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, int):
        return int(value)
    if isinstance(value, float):
        return float(value)
    return str(value)


def received(*args, **keywords):
    print(json.dumps({'member': keywords['member'], 'args': [plain(a) for a in args]}),
          flush=True)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
bus.add_signal_receiver(received, path='/org/mpris/MediaPlayer2', member_keyword='member')
# The match is in place once the bus daemon has answered a call made after it.
bus.get_unique_name()
bus.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                  'GetId', '', [])
print('ready', flush=True)
GLib.MainLoop().run()

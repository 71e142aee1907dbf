#!/usr/bin/python3
# A stand-in for the desktop's screen-saver service (org.freedesktop.ScreenSaver) on the bus
# that DBUS_SESSION_BUS_ADDRESS names: it answers Inhibit with cookies from 100 on, appends
# each call to the file given as its argument, and says "ready" once it owns its name.
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.ScreenSaver'


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, '/org/freedesktop/ScreenSaver')
        self.record = record
        self.cookie = 100

    def note(self, line):
        with open(self.record, 'a') as f:
            f.write(line + '\n')

    @dbus.service.method(NAME, in_signature='ss', out_signature='u')
    def Inhibit(self, application, reason):
        self.cookie += 1
        self.note('Inhibit %s|%s -> %d' % (application, reason, self.cookie))
        return self.cookie

    @dbus.service.method(NAME, in_signature='u', out_signature='')
    def UnInhibit(self, cookie):
        self.note('UnInhibit %d' % cookie)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(NAME, bus)
service = ScreenSaver(bus, sys.argv[1])
print('ready', flush=True)
GLib.MainLoop().run()

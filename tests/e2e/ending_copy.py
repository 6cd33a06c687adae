#!/usr/bin/python3
"""A stand-in for Tavenor's running copy on the session bus, for the command line's wording of a
request that meets no object. It owns cz.orvelin.Tavenor and answers Arm with UnknownObject.

    ending_copy.py ending    lets go of the name first, as a copy that is closing does: its
                             object goes after its name, so a request between them meets none
    ending_copy.py foreign   keeps the name: a program that takes no requests at all

It runs until it is killed.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "cz.orvelin.Tavenor"
OBJECT = "/cz/orvelin/Tavenor"
INTERFACE = "cz.orvelin.Tavenor1"


class StandIn(dbus.service.Object):
    def __init__(self, bus, ending):
        super().__init__(bus, OBJECT)
        self.bus = bus
        self.ending = ending

    @dbus.service.method(INTERFACE, in_signature="a{sv}", out_signature="a{sv}")
    def Arm(self, _request):
        if self.ending:
            self.bus.release_name(NAME)
        raise dbus.exceptions.DBusException("No such object path '%s'" % OBJECT,
                                            name="org.freedesktop.DBus.Error.UnknownObject")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    StandIn(bus, sys.argv[1] == "ending")
    _name = dbus.service.BusName(NAME, bus)  # noqa: F841 (held for the run)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()

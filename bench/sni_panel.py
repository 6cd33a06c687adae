#!/usr/bin/python3
"""A panel's side of StatusNotifierItem for the bench: the watcher and host of
tests/e2e/sni_host.py, which also does what a desktop's panel does with each item that
registers: it reads the item's properties once, and again whenever the item says one changed
(NewToolTip, NewIcon, NewTitle, NewStatus), as KDE Plasma's and GNOME's AppIndicator panels do.
So its wake-ups, and the session bus's, are what the item costs the desktop.

    PYTHONPATH=tests/e2e /usr/bin/python3 bench/sni_panel.py [COUNT_FILE]

Prints one line once it is the watcher, then runs until it is ended (SIGTERM). With COUNT_FILE,
it keeps the number of property reads it made there.
"""

import os
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

from sni_host import Watcher

ITEM = "org.kde.StatusNotifierItem"
CHANGES = ("NewToolTip", "NewIcon", "NewTitle", "NewStatus", "NewAttentionIcon", "NewOverlayIcon")


class Panel(Watcher):
    def __init__(self, bus, count_file):
        Watcher.__init__(self, bus)
        self.reads = 0
        self.count_file = count_file

    def RegisterStatusNotifierItem(self, service, sender=None):
        Watcher.RegisterStatusNotifierItem(self, service, sender)
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        for change in CHANGES:
            self.bus.add_signal_receiver(lambda *args, n=name, p=path: self.read(n, p), change, ITEM, bus_name=name,
                                         path=path)
        self.read(name, path)

    # dbus-python calls this override with the signature of the base class's exported method.

    def read(self, name, path):
        self.reads += 1
        if self.count_file:
            with open(self.count_file, "w") as count:
                count.write("%d\n" % self.reads)
        self.bus.get_object(name, path, introspect=False).GetAll(
            ITEM, dbus_interface=dbus.PROPERTIES_IFACE, reply_handler=lambda _: None, error_handler=lambda _: None)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    panel = Panel(bus, sys.argv[1] if len(sys.argv) > 1 else None)
    host_name = dbus.service.BusName("org.kde.StatusNotifierHost-%d" % os.getpid(), bus)
    panel.RegisterStatusNotifierHost(host_name.get_name())
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("sni_panel: watcher and host on the session bus", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())

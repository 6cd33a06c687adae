'''A small xdg-desktop-portal for the tests: only the Inhibit interface.

Inhibit(window, flags, options) keeps an inhibition and answers with the path of its request
object; the request's Close, or the caller's leaving the bus, ends it. The mock's own method
ListInhibitions() gives the inhibitions in place as (flags, reason, caller, request path).
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE, mockobject

SYSTEM_BUS = False
BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
REQUEST_IFACE = 'org.freedesktop.portal.Request'


def load(mock, _parameters):
    mock.inhibitions = {}
    mock.next_request = 1
    mock.AddProperties(MAIN_IFACE, {'version': dbus.UInt32(3)})


@dbus.service.method(MAIN_IFACE, in_signature='sua{sv}', out_signature='o', sender_keyword='sender')
def Inhibit(self, _window, flags, options, sender):
    token = str(options.get('handle_token', 'r%d' % self.next_request))
    self.next_request += 1
    caller = sender[1:].replace('.', '_')
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (caller, token)
    self.AddObject(path, REQUEST_IFACE, {}, [])
    mock = self
    self.inhibitions[path] = (int(flags), str(options.get('reason', '')), str(sender))

    # Close on the request object ends the inhibition; so does the caller's leaving the bus.
    def close(_request):
        if path in mock.inhibitions:
            del mock.inhibitions[path]
            GLib.idle_add(lambda: mock.RemoveObject(path) and False)

    mockobject.objects[path].AddMethod(REQUEST_IFACE, 'Close', '', '', close)

    def owner_changed(new_owner):
        if not new_owner and path in mock.inhibitions:
            close(None)

    dbus.SessionBus().watch_name_owner(str(sender), owner_changed)
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(usso)')
def ListInhibitions(self):
    return [(dbus.UInt32(flags), reason, caller, dbus.ObjectPath(path))
            for path, (flags, reason, caller) in sorted(self.inhibitions.items())]

'''gnome-session's inhibitions for the tests, as gnome-session 43 was seen to behave.

Inhibit(app_id, toplevel_xid, reason, flags) keeps an inhibition and answers with its cookie; an
empty application id is refused ("Application ID not specified"), as the real one refuses the
portal's forwarding for a program started from a terminal. Uninhibit(cookie) ends it, an unknown
cookie is refused; the caller's leaving the bus ends its inhibitions too. IsInhibited(flags) and
GetInhibitors() answer as gnome-session does.

The mock's own methods: ListInhibitions() gives (app id, reason, flags, cookie) of each; while
HoldAnswers(true) is in force Inhibit calls are kept unanswered, and HoldAnswers(false) answers
them, for a service that is slow or hung.
'''

import dbus
import dbus.service

from dbusmock import MOCK_IFACE

SYSTEM_BUS = False
BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'


def load(mock, _parameters):
    mock.inhibitions = {}
    mock.next_cookie = 1
    mock.held_answers = None
    mock.watches = {}


def _inhibit(mock, app_id, flags, reason, sender):
    cookie = mock.next_cookie
    mock.next_cookie += 1
    mock.inhibitions[cookie] = (str(app_id), str(reason), int(flags), str(sender))

    def owner_changed(new_owner, cookie=cookie):
        if not new_owner:
            mock.inhibitions.pop(cookie, None)

    mock.watches[cookie] = dbus.SessionBus().watch_name_owner(str(sender), owner_changed)
    return dbus.UInt32(cookie)


@dbus.service.method(MAIN_IFACE, in_signature='susu', out_signature='u', sender_keyword='sender',
                     async_callbacks=('reply', 'error'))
def Inhibit(self, app_id, _toplevel_xid, reason, flags, sender, reply, error):
    if not app_id:
        error(dbus.exceptions.DBusException('Application ID not specified',
                                            name='org.gnome.SessionManager.GeneralError'))
        return
    if self.held_answers is not None:
        self.held_answers.append(lambda: reply(_inhibit(self, app_id, flags, reason, sender)))
        return
    reply(_inhibit(self, app_id, flags, reason, sender))


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='')
def Uninhibit(self, cookie):
    if int(cookie) not in self.inhibitions:
        raise dbus.exceptions.DBusException('Unable to uninhibit: Invalid cookie',
                                            name='org.gnome.SessionManager.GeneralError')
    del self.inhibitions[int(cookie)]


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='b')
def IsInhibited(self, flags):
    return any(held_flags & int(flags) for _app, _reason, held_flags, _sender in self.inhibitions.values())


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='ao')
def GetInhibitors(self):
    return [dbus.ObjectPath('/org/gnome/SessionManager/Inhibitor%d' % cookie) for cookie in sorted(self.inhibitions)]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ssuu)')
def ListInhibitions(self):
    return [(app, reason, dbus.UInt32(flags), dbus.UInt32(cookie))
            for cookie, (app, reason, flags, _sender) in sorted(self.inhibitions.items())]


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='u')
def HoldAnswers(self, hold):
    '''Keeps Inhibit unanswered from now on (true), or answers what was kept (false); gives how
    many calls are kept now.'''
    if hold:
        if self.held_answers is None:
            self.held_answers = []
        return dbus.UInt32(len(self.held_answers))
    kept, self.held_answers = self.held_answers or [], None
    for answer in kept:
        answer()
    return dbus.UInt32(0)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def HeldAnswers(self):
    return dbus.UInt32(len(self.held_answers or []))

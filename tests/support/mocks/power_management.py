'''The freedesktop PowerManagement inhibition for the tests, as PowerDevil and xfce4-power-manager
offer it: Inhibit(application, reason) keeps an inhibition and answers with its cookie,
UnInhibit(cookie) ends it (an unknown cookie is refused), and the caller's leaving the bus ends its
inhibitions too. HasInhibit() says whether any is in place, and HasInhibitChanged(b) says when
that changes.

The mock's own methods: ListInhibitions() gives (application, reason, cookie) of each; while
HoldAnswers(true) is in force Inhibit calls are kept unanswered, and HoldAnswers(false) answers
them, for a service that is slow or hung.
'''

import dbus
import dbus.service

from dbusmock import MOCK_IFACE

SYSTEM_BUS = False
BUS_NAME = 'org.freedesktop.PowerManagement'
MAIN_OBJ = '/org/freedesktop/PowerManagement/Inhibit'
MAIN_IFACE = 'org.freedesktop.PowerManagement.Inhibit'


def load(mock, _parameters):
    mock.inhibitions = {}
    mock.next_cookie = 1
    mock.held_answers = None
    mock.watches = {}


def _changed(mock, before):
    if before != bool(mock.inhibitions):
        mock.EmitSignal(MAIN_IFACE, 'HasInhibitChanged', 'b', [bool(mock.inhibitions)])


def _inhibit(mock, application, reason, sender):
    before = bool(mock.inhibitions)
    cookie = mock.next_cookie
    mock.next_cookie += 1
    mock.inhibitions[cookie] = (str(application), str(reason), str(sender))

    def owner_changed(new_owner, cookie=cookie):
        if not new_owner and cookie in mock.inhibitions:
            was = bool(mock.inhibitions)
            del mock.inhibitions[cookie]
            _changed(mock, was)

    mock.watches[cookie] = dbus.SessionBus().watch_name_owner(str(sender), owner_changed)
    _changed(mock, before)
    return dbus.UInt32(cookie)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='u', sender_keyword='sender',
                     async_callbacks=('reply', 'error'))
def Inhibit(self, application, reason, sender, reply, error):
    if self.held_answers is not None:
        self.held_answers.append(lambda: reply(_inhibit(self, application, reason, sender)))
        return
    reply(_inhibit(self, application, reason, sender))


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='')
def UnInhibit(self, cookie):
    if int(cookie) not in self.inhibitions:
        raise dbus.exceptions.DBusException('Invalid cookie', name='org.freedesktop.PowerManagement.Inhibit.Error')
    before = bool(self.inhibitions)
    del self.inhibitions[int(cookie)]
    _changed(self, before)


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='b')
def HasInhibit(self):
    return bool(self.inhibitions)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(ssu)')
def ListInhibitions(self):
    return [(app, reason, dbus.UInt32(cookie)) for cookie, (app, reason, _sender) in sorted(self.inhibitions.items())]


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

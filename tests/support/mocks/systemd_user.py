'''A small systemd user manager for the tests: transient units only.

StartTransientUnit keeps the unit with its properties and auxiliary units and refuses a name that
is already loaded, as systemd does (org.freedesktop.systemd1.UnitExists); StopUnit unloads a
timer together with the service it was made with, and refuses a name that is not loaded
(org.freedesktop.systemd1.NoSuchUnit). The mock's own method Units() describes the loaded units,
one text per unit: its name and its properties as "Name=value" in the order given, auxiliary
units in brackets. HoldAnswers(methods) keeps the calls of those manager methods unanswered (and
not yet done) until HoldAnswers([]) answers them in order, for a manager that is slow or hung;
HeldAnswers() says how many are kept.
'''

import dbus

from dbusmock import MOCK_IFACE

SYSTEM_BUS = False
BUS_NAME = 'org.freedesktop.systemd1'
MAIN_OBJ = '/org/freedesktop/systemd1'
MAIN_IFACE = 'org.freedesktop.systemd1.Manager'


def load(mock, parameters):
    mock.held_methods = set()
    mock.held_answers = []
    mock.units = {}
    mock.next_job = 1
    mock.AddProperties(MAIN_IFACE, {'Version': parameters.get('Version', '255')})


def describe(value):
    if isinstance(value, dbus.Boolean):
        return 'yes' if value else 'no'
    if isinstance(value, (dbus.Array, list)):
        return '[' + ', '.join(describe(item) for item in value) + ']'
    if isinstance(value, (dbus.Struct, tuple)):
        return '(' + ', '.join(describe(item) for item in value) + ')'
    return str(value)


def describe_properties(properties):
    return ' '.join('%s=%s' % (str(name), describe(value)) for name, value in properties)


def job(mock):
    path = '/org/freedesktop/systemd1/job/%d' % mock.next_job
    mock.next_job += 1
    return dbus.ObjectPath(path)


def answer_or_keep(mock, method, args, reply, error):
    '''Runs `method` and answers at once, or keeps both while HoldAnswers names the method.'''
    def answer():
        try:
            result = method(mock, *args)
        except dbus.exceptions.DBusException as e:
            error(e)
            return
        if result is None:
            reply()
        else:
            reply(result)
    if method.__name__.lstrip('_') in mock.held_methods:
        mock.held_answers.append(answer)
    else:
        answer()


def _start_transient_unit(self, name, mode, properties, aux):
    if str(name) in self.units:
        raise dbus.exceptions.DBusException('Unit %s was already loaded or has a fragment file.' % name,
                                            name='org.freedesktop.systemd1.UnitExists')
    text = '%s %s' % (name, describe_properties(properties))
    for aux_name, aux_properties in aux:
        text += ' [%s %s]' % (aux_name, describe_properties(aux_properties))
    self.units[str(name)] = (text, [str(aux_name) for aux_name, _ in aux])
    return job(self)


def _stop_unit(self, name, mode):
    if str(name) not in self.units:
        raise dbus.exceptions.DBusException('Unit %s not loaded.' % name, name='org.freedesktop.systemd1.NoSuchUnit')
    del self.units[str(name)]
    return job(self)


def _reset_failed_unit(self, name):
    if str(name) not in self.units:
        raise dbus.exceptions.DBusException('Unit %s not loaded.' % name, name='org.freedesktop.systemd1.NoSuchUnit')


_start_transient_unit.__name__ = '_StartTransientUnit'
_stop_unit.__name__ = '_StopUnit'
_reset_failed_unit.__name__ = '_ResetFailedUnit'


@dbus.service.method(MAIN_IFACE, in_signature='ssa(sv)a(sa(sv))', out_signature='o', async_callbacks=('reply', 'error'))
def StartTransientUnit(self, name, mode, properties, aux, reply, error):
    answer_or_keep(self, _start_transient_unit, (name, mode, properties, aux), reply, error)


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='o', async_callbacks=('reply', 'error'))
def StopUnit(self, name, mode, reply, error):
    answer_or_keep(self, _stop_unit, (name, mode), reply, error)


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='', async_callbacks=('reply', 'error'))
def ResetFailedUnit(self, name, reply, error):
    answer_or_keep(self, _reset_failed_unit, (name,), reply, error)


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def HoldAnswers(self, methods):
    self.held_methods = set(str(m) for m in methods)
    if not self.held_methods:
        kept, self.held_answers = self.held_answers, []
        for answer in kept:
            answer()


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def HeldAnswers(self):
    return dbus.UInt32(len(self.held_answers))


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def Units(self):
    return [text for _, (text, _) in sorted(self.units.items())]

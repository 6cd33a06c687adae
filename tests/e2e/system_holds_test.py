#!/usr/bin/python3
"""What the real Tavenor program asks of the system for its alarm, end to end on a throw-away
desktop, against mocks: python3-dbusmock's logind on a private system bus, and the tests' own
gnome-session, PowerManagement, portal and user service manager (tests/support/mocks) on the
desktop's session bus.

- a "Vypnutí počítače" budík holds a sleep inhibitor at logind, at gnome-session and at
  PowerManagement (the portal only in a sandbox), sets the wake timer and writes the autostart
  entry; "Zrušit alarm" in the tray lets go of all of them;
- with every one of those services taking calls and never answering, the window shows, and a
  command-line arming, a cancel, SIGTERM and the restore at the next start answer at once; in a
  sandbox (SNAP set) the same with the portal;
- log out with a budík armed (the tests' session manager): the entry stays; the program started
  the way the entry says restores the alarm, which fires; after it fired the entry is gone.

    /usr/bin/python3 tests/e2e/system_holds_test.py <tavenor> <output folder> <xsmp_manager>

Exit status 0 on success, 77 when the accessibility layer cannot start here, 1 on a failure.
"""

import datetime
import os
import signal
import subprocess
import sys
import time

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for, wait_for_answer  # noqa: E402
from program_test import set_checked  # noqa: E402
from session_test import MAIN, SessionManager, end_with, fires, start_main  # noqa: E402

ENTRY_NAME = "cz.orvelin.Tavenor.desktop"
KIND_POWER_OFF = "Vypnutí počítače"

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
"""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Mocks:
    """A private system bus with dbusmock's logind, and the portal and service-manager mocks on
    the desktop's session bus. Everything is ended with the desktop."""

    def __init__(self, desktop):
        self.desktop = desktop
        folder = os.path.join(desktop.root, "system-bus")
        os.makedirs(folder)
        socket = os.path.join(folder, "system_bus_socket")
        config = os.path.join(folder, "system.conf")
        with open(config, "w") as out:
            out.write(SYSTEM_BUS_CONFIG % socket)
        self.system_address = "unix:path=" + socket
        self._spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"])
        # The bus answers a connection's Hello once it listens.
        self.system = wait_for_answer("the private system bus", lambda: dbus.bus.BusConnection(self.system_address))
        desktop.start_mock("logind", self.system_address, system=True)
        self.session = desktop.start_mock("portal.py")
        for template in ("systemd_user.py", "gnome_session.py", "power_management.py"):
            desktop.start_mock(template)

    def _spawn(self, argv, env=None):
        # A group of its own, as the desktop ends each of its processes by its group.
        self.desktop.processes.append(subprocess.Popen(argv, env=env or self.desktop.env, stdout=subprocess.DEVNULL,
                                                       stderr=subprocess.DEVNULL, start_new_session=True))

    def inhibitors(self):
        manager = self.system.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
        return [(str(what), str(who), str(why), str(mode))
                for what, who, why, mode, _uid, _pid in manager.ListInhibitors(
                    dbus_interface="org.freedesktop.login1.Manager")]

    def portal_inhibitions(self):
        portal = self.session.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
        return [(int(flags), str(reason)) for flags, reason, _caller, _path in
                portal.ListInhibitions(dbus_interface="org.freedesktop.DBus.Mock")]

    def gnome(self):
        return self.session.get_object("org.gnome.SessionManager", "/org/gnome/SessionManager")

    def gnome_inhibitions(self):
        return [(str(app), str(reason), int(flags)) for app, reason, flags, _cookie in
                self.gnome().ListInhibitions(dbus_interface="org.freedesktop.DBus.Mock")]

    def gnome_is_inhibited(self):
        return bool(self.gnome().IsInhibited(dbus.UInt32(4), dbus_interface="org.gnome.SessionManager"))

    def power_management(self):
        return self.session.get_object("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit")

    def power_management_inhibitions(self):
        return [(str(app), str(reason)) for app, reason, _cookie in
                self.power_management().ListInhibitions(dbus_interface="org.freedesktop.DBus.Mock")]

    def power_management_has_inhibit(self):
        return bool(self.power_management().HasInhibit(dbus_interface="org.freedesktop.PowerManagement.Inhibit"))

    def hang(self):
        """Every service the holds ask takes its calls from now on and never answers them."""
        manager = self.system.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
        manager.AddMethod("org.freedesktop.login1.Manager", "Inhibit", "ssss", "h", "__import__('time').sleep(3600)",
                          dbus_interface="org.freedesktop.DBus.Mock")
        portal = self.session.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
        portal.AddMethod("org.freedesktop.portal.Inhibit", "Inhibit", "sua{sv}", "o", "__import__('time').sleep(3600)",
                         dbus_interface="org.freedesktop.DBus.Mock")
        self.gnome().HoldAnswers(True, dbus_interface="org.freedesktop.DBus.Mock")
        self.power_management().HoldAnswers(True, dbus_interface="org.freedesktop.DBus.Mock")
        self.systemd().HoldAnswers(["StopUnit", "ResetFailedUnit", "StartTransientUnit"],
                                   dbus_interface="org.freedesktop.DBus.Mock")

    def held_answers(self):
        """How many calls gnome-session, PowerManagement and the user manager keep unanswered."""
        return tuple(int(service.HeldAnswers(dbus_interface="org.freedesktop.DBus.Mock"))
                     for service in (self.gnome(), self.power_management(), self.systemd()))

    def systemd(self):
        return self.session.get_object("org.freedesktop.systemd1", "/org/freedesktop/systemd1")

    def units(self):
        manager = self.session.get_object("org.freedesktop.systemd1", "/org/freedesktop/systemd1")
        return [str(unit) for unit in manager.Units(dbus_interface="org.freedesktop.DBus.Mock")]

    def systemd_inhibit_list(self):
        """What systemd-inhibit --list says about the mocked logind."""
        result = subprocess.run(["systemd-inhibit", "--list", "--no-pager"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=20,
                                env=dict(self.desktop.env, DBUS_SYSTEM_BUS_ADDRESS=self.system_address))
        return result.stdout.rstrip()


def entry_path(desktop):
    return os.path.join(desktop.config_home, "autostart", ENTRY_NAME)


def entry_text(desktop):
    try:
        with open(entry_path(desktop), encoding="utf-8") as entry:
            return entry.read()
    except FileNotFoundError:
        return None


def exec_argv(text):
    """The Exec line of an entry as an argument vector, by the desktop entry rules: the string
    escapes first, then the quoting of each argument."""
    line = next(line for line in text.splitlines() if line.startswith("Exec="))[len("Exec="):]
    value, i = "", 0
    while i < len(line):
        if line[i] == "\\" and i + 1 < len(line):
            value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(line[i + 1], "\\" + line[i + 1])
            i += 2
        else:
            value += line[i]
            i += 1
    argv, current, quoted, i, started = [], "", False, 0, False
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value):
            current, i = current + value[i + 1], i + 2
            continue
        if c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                argv.append(current)
            current, started = "", False
        else:
            current, started = current + c, True
        i += 1
    if started:
        argv.append(current)
    check(not any("%" in arg.replace("%%", "") for arg in argv), "no field codes in %r" % argv)
    return [arg.replace("%%", "%") for arg in argv]


def arm_budik(desktop, main, seconds_ahead, kind=None, message=None):
    """Fills in a budík `seconds_ahead` from now, of `kind` (the list's text; None keeps
    "Upozornění"), with no warning, and presses "Aktivovat"."""
    at = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(seconds=seconds_ahead)
    fields = [("den alarmu", at.day), ("měsíc alarmu", at.month), ("rok alarmu", at.year),
              ("hodiny času alarmu", at.hour), ("minuty času alarmu", at.minute), ("vteřiny času alarmu", at.second)]
    for name, value in fields:
        field = desktop.by_name(main, name, "text")
        shown = field.queryText().getText(0, -1)
        if not shown.isdigit() or int(shown) != value:
            desktop.type_into(field, str(value))
    message_field = desktop.by_name(main, "Zpráva", "text")
    if message is not None:
        desktop.type_into(message_field, message)
    if kind is not None:
        # The list of actions comes just before the message field: Shift+Tab from it.
        kinds = desktop.by_name(main, "Typ alarmu", "combo box")
        message_field.queryComponent().grabFocus()
        wait_for("the focus in the message", lambda: message_field.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
        shift = desktop.keycode(0xFFE1)
        desktop.atspi.Registry.generateKeyboardEvent(shift, None, desktop.atspi.KEY_PRESS)
        desktop.key("Tab")
        desktop.atspi.Registry.generateKeyboardEvent(shift, None, desktop.atspi.KEY_RELEASE)
        wait_for("the focus in the list of actions", lambda: kinds.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
        for _ in range(6):
            if desktop.current_item(kinds) == kind:
                break
            desktop.key("Down")
            time.sleep(0.2)
        wait_for("the list to show %r" % kind, lambda: desktop.current_item(kinds) == kind, 5)
    set_checked(desktop, desktop.by_name(main, "Upozornit ", "check box"), False)
    desktop.press(desktop.by_name(main, "Aktivovat", "push button"))
    return at


def utc_calendar(local):
    return local.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S UTC")


def armed_power_off_then_cancelled(desktop, executable, mocks):
    env = {"DBUS_SYSTEM_BUS_ADDRESS": mocks.system_address}
    app, main = start_main(desktop, executable, env)
    at = arm_budik(desktop, main, 600, KIND_POWER_OFF)
    desktop.gone(app, MAIN, timeout=5)

    reason = "Vypnutí počítače dne %d.%d.%d v %d:%02d:%02d: do té doby počítač neusne." % (
        at.day, at.month, at.year, at.hour, at.minute, at.second)
    held = wait_for("the inhibitor at logind", lambda: mocks.inhibitors() or None, 10)
    print("logind's inhibitors while the Vypnutí počítače budík is armed (ListInhibitors):")
    for inhibitor in held:
        print("  what=%s who=%s why=%s mode=%s" % inhibitor)
    print("systemd-inhibit --list against the mocked logind:\n" + mocks.systemd_inhibit_list())
    check(held == [("sleep", "Tavenor", reason, "block")], "one sleep inhibitor in block mode: %r" % held)
    gnome = wait_for("the inhibition at gnome-session", lambda: mocks.gnome_inhibitions() or None, 10)
    print("gnome-session's inhibitions: %r; IsInhibited(4): %s" % (gnome, mocks.gnome_is_inhibited()))
    check(gnome == [("cz.orvelin.Tavenor", reason, 4)], "gnome-session holds suspend for the application id: %r" % gnome)
    check(mocks.gnome_is_inhibited(), "gnome-session says suspend is inhibited")
    power = wait_for("the inhibition at PowerManagement", lambda: mocks.power_management_inhibitions() or None, 10)
    print("PowerManagement's inhibitions: %r; HasInhibit: %s" % (power, mocks.power_management_has_inhibit()))
    check(power == [("Tavenor", reason)], "PowerManagement holds it for Tavenor: %r" % power)
    check(mocks.portal_inhibitions() == [], "outside a sandbox the portal is not asked: %r" % mocks.portal_inhibitions())
    units = mocks.units()
    print("the user manager's units: %r" % units)
    # The mock manager holds CAP_WAKE_ALARM only when root starts it; without, no timer is right.
    check(os.geteuid() != 0 or len(units) == 1 and units[0].startswith("tavenor-wake.timer ")
          and "TimersCalendar=[(OnCalendar, %s)] WakeSystem=yes AccuracyUSec=1000000" % utc_calendar(at) in units[0],
          "one wake timer at the alarm, in UTC: %r" % units)
    text = entry_text(desktop)
    print("the autostart entry as written (%s):\n%s" % (entry_path(desktop), text))
    check(text is not None and "X-Tavenor-Saved-Alarm=true\n" in text, "the program's own entry is there")
    check(exec_argv(text) == [executable, "--v-liste"], "the entry starts this executable in the tray: %r" % exec_argv(text))
    valid = subprocess.run(["desktop-file-validate", entry_path(desktop)], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=30)
    check(valid.returncode == 0 and not valid.stdout.strip(), "desktop-file-validate passes:\n" + valid.stdout)

    desktop.tray_menu(["Down", "Down", "Return"])  # "Zrušit alarm"
    question = desktop.window(app, "Zrušení alarmu", timeout=10)
    desktop.press(desktop.by_name(question, "Ano", "push button"))
    done = desktop.find(app, "the cancel notice",
                        lambda a: a.getRoleName() == "label" and a.name == "Alarm byl zrušen.", 10)
    check(done is not None, "the alarm was cancelled")
    wait_for("logind to let go", lambda: mocks.inhibitors() == [], 10)
    print("logind's inhibitors after the cancel: %r" % mocks.inhibitors())
    print("systemd-inhibit --list after the cancel:\n" + mocks.systemd_inhibit_list())
    wait_for("gnome-session to let go", lambda: mocks.gnome_inhibitions() == [], 10)
    wait_for("PowerManagement to let go", lambda: mocks.power_management_inhibitions() == [], 10)
    print("after the cancel: gnome-session IsInhibited(4): %s, PowerManagement HasInhibit: %s"
          % (mocks.gnome_is_inhibited(), mocks.power_management_has_inhibit()))
    check(not mocks.gnome_is_inhibited() and not mocks.power_management_has_inhibit(), "nothing inhibited after the cancel")
    check(mocks.units() == [], "no wake timer after the cancel: %r" % mocks.units())
    check(entry_text(desktop) is None, "the autostart entry is gone after the cancel")
    print("after the cancel: no inhibitor at logind, gnome-session or PowerManagement, no wake timer, "
          "no autostart entry")
    end_with(desktop, signal.SIGTERM, "SIGTERM")


def logged_out_and_back_through_the_entry(desktop, executable, mocks, manager):
    sm = SessionManager(desktop, manager)
    said, address = sm.said, sm.address
    app, main = start_main(desktop, executable, {"SESSION_MANAGER": address,
                                                 "DBUS_SYSTEM_BUS_ADDRESS": mocks.system_address})
    said("registered")
    arm_budik(desktop, main, 45, message="Po přihlášení")
    desktop.gone(app, MAIN, timeout=5)
    check(entry_text(desktop) is not None, "arming wrote the autostart entry")

    sm.log_out(desktop)
    text = entry_text(desktop)
    check(text is not None, "the logout leaves the entry for the next login")
    check(mocks.units() == [], "no wake timer is left behind by a program that ended: %r" % mocks.units())
    print("logged out: the program ended, the autostart entry stays")

    # The next login: the desktop starts what the entry says.
    argv = exec_argv(text)
    try_exec = next(line for line in text.splitlines() if line.startswith("TryExec="))[len("TryExec="):]
    check(os.access(try_exec.replace("\\\\", "\\"), os.X_OK), "TryExec names the executable")
    env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               DBUS_SYSTEM_BUS_ADDRESS=mocks.system_address)
    log = open(os.path.join(desktop.screenshot_folder, "program.log"), "ab")
    desktop.program = desktop.virtual.spawn(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
    registry = desktop.atspi.Registry.getDesktop(0)

    def found():
        check(desktop.program.poll() is None, "the program started by the entry ended")
        for index in range(registry.childCount):
            child = registry.getChildAtIndex(index)
            try:
                if child is not None and child.name == "tavenor" and child.get_process_id() == desktop.program.pid:
                    return child
            except Exception:
                continue
        return None

    app = wait_for("the program started by the entry", found, 30)
    check(os.geteuid() != 0 or (mocks.units() and mocks.units()[0].startswith("tavenor-wake.timer ")),
          "the restore set the wake timer again")
    notice = fires(desktop, app, "Po přihlášení", timeout=60)
    print("started as the entry says: the alarm was restored and fired")
    wait_for("the entry to go once the alarm fired", lambda: entry_text(desktop) is None, 10)
    check(mocks.units() == [], "the wake timer went with the firing: %r" % mocks.units())
    print("after the firing the autostart entry is gone")
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    end_with(desktop, signal.SIGTERM, "SIGTERM")


def command(desktop, executable, *arguments):
    """Runs the program's command line against the running copy; its result and how long it took."""
    started = time.monotonic()
    done = subprocess.run([executable] + list(arguments), env=desktop.env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=60)
    took = time.monotonic() - started
    print("$ tavenor %s   [exit %d, %.2f s]" % (" ".join(arguments), done.returncode, took))
    for line in (done.stdout + done.stderr).splitlines():
        print("    " + line)
    return done, took


# With the services hung, the old program waited up to 2 s for each call on its UI thread: an
# arming took about 14 s. What is measured here is printed; what is checked is that nothing waits
# anywhere near a bound of the calls, with room for a loaded machine.
PROMPTLY = 3.0


def hung_services(desktop, executable, mocks, sandboxed):
    where = "in a sandbox (SNAP set: the portal)" if sandboxed else "outside a sandbox"
    print("-- every service hung, %s" % where)
    env = {"DBUS_SYSTEM_BUS_ADDRESS": mocks.system_address}
    if sandboxed:
        env["SNAP"] = "/snap/tavenor/1"
    started = time.monotonic()
    app, main = start_main(desktop, executable, env)
    print("the window showed %.2f s after the start" % (time.monotonic() - started))
    at = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(minutes=10)
    arming = ["--budik", at.strftime("%H:%M:%S"), "--datum", "%d.%d.%d" % (at.day, at.month, at.year),
              "--akce", "vypnout"]
    done, took = command(desktop, executable, *arming)
    check(done.returncode == 0, "the arming answered with exit 0")
    check(took < PROMPTLY, "the arming answered at once, not after the services' bounds: %.2f s" % took)
    wait_for("the user manager to be asked", lambda: mocks.held_answers()[2] > 0 or None, 10)
    if not sandboxed:
        wait_for("gnome-session and PowerManagement to be asked", lambda: mocks.held_answers()[:2] == (1, 1) or None, 10)
    print("calls kept unanswered by gnome-session, PowerManagement, the user manager: %r" % (mocks.held_answers(),))
    done, took = command(desktop, executable, "--stav")
    # The mock manager holds CAP_WAKE_ALARM only when root starts it.
    check(done.returncode == 0 and (os.geteuid() != 0 or "Probuzení: nastavuje se\n" in done.stdout),
          "--stav says the wake is still being set: %r" % done.stdout)
    check(took < PROMPTLY, "--stav answered at once: %.2f s" % took)
    done, took = command(desktop, executable, "--zrusit")
    check(done.returncode == 0, "the cancel answered with exit 0")
    check(took < PROMPTLY, "the cancel answered at once: %.2f s" % took)
    done, took = command(desktop, executable, *arming)
    check(done.returncode == 0 and took < PROMPTLY, "armed again at once: %.2f s" % took)
    started = time.monotonic()
    end_with(desktop, signal.SIGTERM, "SIGTERM")
    took = time.monotonic() - started
    print("SIGTERM: the program ended %.2f s after the signal" % took)
    check(took < PROMPTLY, "SIGTERM ended the program at once: %.2f s" % took)
    started = time.monotonic()
    app, main = start_main(desktop, executable, env)
    print("the restoring start showed its window %.2f s after the start" % (time.monotonic() - started))
    done, took = command(desktop, executable, "--stav")
    check(done.returncode == 0 and "Akce: Vypnutí počítače\n" in done.stdout, "the alarm was restored: %r" % done.stdout)
    check(took < PROMPTLY, "--stav after the restore answered at once: %.2f s" % took)
    done, took = command(desktop, executable, "--zrusit")
    check(done.returncode == 0 and took < PROMPTLY, "cancelled at once: %.2f s" % took)
    end_with(desktop, signal.SIGTERM, "SIGTERM")


def scenario(desktop, executable, manager):
    mocks = Mocks(desktop)
    armed_power_off_then_cancelled(desktop, executable, mocks)
    logged_out_and_back_through_the_entry(desktop, executable, mocks, manager)
    mocks.hang()
    hung_services(desktop, executable, mocks, sandboxed=False)
    hung_services(desktop, executable, mocks, sandboxed=True)
    return []


if __name__ == "__main__":
    sys.exit(run_scenario(__doc__, scenario, helpers=1))

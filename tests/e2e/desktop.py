"""A throw-away desktop for driving the real Tavenor program: the project's virtual desktop
(scripts/virtual_desktop.py: Xvfb, a session bus of its own, a tray host, each waited for until
ready), the accessibility bus that at-spi starts on that session bus, and the program under a
temporary home and config folder, so the real user's state is never touched.

Everything started here is ended by Desktop.close(), also when a test fails half-way. Programs are
started by argument vector only.

Run with /usr/bin/python3: pyatspi and Xlib are Debian's modules.
"""

import contextlib
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import zoneinfo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from virtual_desktop import VirtualDesktop, find_window, open_display, painted, remove_folder, wait_for  # noqa: E402,F401


class Skip(Exception):
    """The accessibility layer could not be started at all: the test cannot run here."""


# Where Debian's faketime keeps the library it preloads.
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# The time zone of every program run on a chosen clock: Czech local time, with its two
# daylight-saving changes a year.
CLOCK_ZONE = "Europe/Prague"


class FakeClock:
    """The wall clock of the programs a test starts: it is set to a chosen local instant (in
    CLOCK_ZONE, or with an explicit UTC offset for an hour that a daylight-saving change makes
    twice, "2027-10-31 02:59:45+01:00") when the first program starts and runs from there, so a
    program started later in the test finds it where it has got to, as on a real computer. The programs
    run under faketime's preloaded library with a fixed offset from the machine's clock, so a fake
    clock that the whole test run is under (faketime around ctest) does not stack with this one."""

    def __init__(self, start):
        instant = datetime.datetime.fromisoformat(start)
        if instant.tzinfo is None:
            instant = instant.replace(tzinfo=zoneinfo.ZoneInfo(CLOCK_ZONE))
        self.start = instant.timestamp()
        self._offset = None

    @property
    def offset(self):
        """Seconds from the machine's clock to this one; the clock is set the first time it is
        asked for."""
        if self._offset is None:
            self._offset = self.start - machine_time()
        return self._offset

    def now(self):
        """The clock's local time, as a program on it shows it."""
        instant = datetime.datetime.fromtimestamp(machine_time() + self.offset, zoneinfo.ZoneInfo(CLOCK_ZONE))
        return instant.replace(tzinfo=None)

    def seconds_until(self, local):
        """The real seconds from now to a local time of this clock (across a daylight-saving
        change they are not the wall clock's difference)."""
        instant = local.replace(tzinfo=zoneinfo.ZoneInfo(CLOCK_ZONE)).timestamp()
        return instant - (machine_time() + self.offset)

    def environment(self, env):
        """`env` with the program put on this clock."""
        env = without_fake_clock(env)
        env["LD_PRELOAD"] = ":".join(filter(None, [FAKETIME_LIBRARY, env.get("LD_PRELOAD")]))
        env["FAKETIME"] = "%+.3f" % self.offset
        # Only the wall clock is set, as on a computer whose clock shows another day: the
        # monotonic clock, which timers and GStreamer's waits count on, keeps the kernel's time.
        env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        env["TZ"] = CLOCK_ZONE
        # In the sanitizer build the address sanitizer's runtime then is not the first library,
        # which it refuses unless told that this is meant; faketime's library takes over no
        # memory calls, so the checks stay whole.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        return env


def without_fake_clock(env):
    """`env` without a fake clock that a whole test run may be under: for the checkers a test
    runs (man's sandbox refuses what faketime's library does at its start, which then writes
    its complaint into man's error output)."""
    env = {name: value for name, value in env.items() if not name.startswith("FAKETIME")}
    preload = [path for path in env.get("LD_PRELOAD", "").split(":") if path and "faketime" not in path]
    if preload:
        env["LD_PRELOAD"] = ":".join(preload)
    else:
        env.pop("LD_PRELOAD", None)
    return env


def machine_time():
    """The machine's own clock, in seconds since the epoch. Under faketime (a whole test run may be
    started under it) Python's clock is the faked one; the kernel's boot time and uptime are not
    faked, and give the real clock to within a second."""
    if "FAKETIME" not in os.environ:
        return time.time()
    with open("/proc/stat") as stat:
        booted = next(int(line.split()[1]) for line in stat if line.startswith("btime "))
    with open("/proc/uptime") as uptime:
        return booted + float(uptime.read().split()[0])


def faketime_missing():
    return not os.path.exists(FAKETIME_LIBRARY)


# The sky blue a first run's close writes to Color.dat.
FIRST_CLOSE_COLOUR = 15780518
# What the build tree has beside the executable for a run from there.
PROGRAM_DATA = ("names.dat", "tavenor.png", "bmp", "glyphs")


def program_copy(executable, folder):
    """A copy of the program as the build tree lays it out (the executable and its data beside it)
    in `folder`, which is made; returns the copy's executable. A program run from the build tree
    keeps Color.dat beside itself, and a run that ends without its close leaves the file it made
    empty, which the next start reports as not a number: so each test runs a copy of its own,
    and no test's run leaves its colour to another, or to a user of the build tree."""
    source = os.path.dirname(os.path.abspath(executable))
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, os.path.basename(executable))
    shutil.copy2(executable, copy)
    for name in PROGRAM_DATA:
        path = os.path.join(source, name)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(folder, name))
        elif os.path.exists(path):
            shutil.copy2(path, folder)
    return copy


# The tests' own mock services (dbusmock templates), shared with the C++ tests.
MOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "mocks")
PROPERTIES = "org.freedesktop.DBus.Properties"
MOCK_INTERFACE = "org.freedesktop.DBus.Mock"

# What each mock answers once it is whole: its bus name, its main object and calls of its
# template's own (a method the template adds, and the property it sets last). dbusmock owns the
# bus name before the template has added anything, so a mock whose name has an owner may still
# refuse what the test or the program asks of it.
MOCK_TEMPLATES = {
    "logind": ("org.freedesktop.login1", "/org/freedesktop/login1", [
        ("org.freedesktop.login1.Manager", "ListSessions", ""),
        (PROPERTIES, "Get", "ss", "org.freedesktop.login1.Manager", "PreparingForSleep")]),
    "notification_daemon": ("org.freedesktop.Notifications", "/org/freedesktop/Notifications", [
        ("org.freedesktop.Notifications", "GetServerInformation", "")]),
    "portal.py": ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", [
        (MOCK_INTERFACE, "ListInhibitions", ""),
        (PROPERTIES, "Get", "ss", "org.freedesktop.portal.Inhibit", "version")]),
    "systemd_user.py": ("org.freedesktop.systemd1", "/org/freedesktop/systemd1", [
        (MOCK_INTERFACE, "Units", ""),
        (PROPERTIES, "Get", "ss", "org.freedesktop.systemd1.Manager", "Version")]),
    "gnome_session.py": ("org.gnome.SessionManager", "/org/gnome/SessionManager", [
        (MOCK_INTERFACE, "ListInhibitions", ""),
        (MOCK_INTERFACE, "HeldAnswers", "")]),
    "power_management.py": ("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit", [
        (MOCK_INTERFACE, "ListInhibitions", ""),
        (MOCK_INTERFACE, "HeldAnswers", "")]),
}

# How long a service may take to come up on a loaded machine; each wait ends as soon as it
# answers.
SERVICE_START_BOUND = 60


def wait_for_answer(what, ask, process=None, timeout=SERVICE_START_BOUND, log=None):
    """Calls ask() until it returns without a D-Bus error and gives a true value, which is
    returned; a refusal (the object or method not there yet) is asked again a moment later.
    AssertionError with the last refusal (and the service's log) when `process` ends first or
    the time is up."""
    import dbus
    refusal = ["no answer yet"]

    def answered():
        if process is not None and process.poll() is not None:
            raise AssertionError("%s ended (status %s) before it answered: %s%s"
                                 % (what, process.returncode, refusal[0], log_text(log)))
        try:
            return ask()
        except dbus.exceptions.DBusException as failure:
            refusal[0] = "%s: %s" % (failure.get_dbus_name(), failure.get_dbus_message())
            return None

    return wait_for(what, answered, timeout, interval=0.02, describe=lambda: refusal[0] + log_text(log))


def log_text(path):
    if not path or not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as log:
        return "\n--- its output ---\n" + log.read()


def await_mock(template, bus, process=None, log=None):
    """Returns once the mock started from `template` (a key of MOCK_TEMPLATES) answers every call
    of its own on `bus` (a dbus-python connection)."""
    service, path, calls = MOCK_TEMPLATES[template]
    for interface, method, signature, *arguments in calls:
        def ask():
            bus.call_blocking(service, path, interface, method, signature, arguments, timeout=5)
            return True

        wait_for_answer("the mock %s to answer %s.%s" % (template, interface, method), ask, process, log=log)


def mock_argv(template, system=False):
    """The command line of a mock: dbusmock's own template by name, or one of tests/support/mocks."""
    path = os.path.join(MOCKS, template) if template.endswith(".py") else template
    return ["/usr/bin/python3", "-m", "dbusmock", "--system" if system else "--session", "--template", path]


class Desktop:
    def __init__(self, screenshot_folder, size="1024x768", clock=None):
        """`clock`, a FakeClock, is the wall clock of every program started on this desktop; without
        one they run on the machine's clock."""
        self.clock = clock
        self.root = tempfile.mkdtemp(prefix="tavenor-e2e-")
        self.screenshot_folder = screenshot_folder
        os.makedirs(screenshot_folder, exist_ok=True)
        self.program = None
        self.config_home = os.path.join(self.root, "config")
        os.makedirs(self.config_home)
        base = dict(os.environ)
        base.pop("QT_QPA_PLATFORM", None)
        base.update({
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": self.config_home,
            "LANG": "C.UTF-8",
        })
        os.makedirs(base["HOME"])
        self.virtual = VirtualDesktop(size, base)
        self.env = self.virtual.env
        self.processes = self.virtual.processes

    # Start and end.

    def start(self):
        try:
            self.virtual.start()
            # This process talks to the same bus and display through pyatspi and Xlib.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
            os.environ["DISPLAY"] = self.env["DISPLAY"]
            self._connect_accessibility()
        except BaseException:
            self.close()
            raise

    def _spawn(self, argv, **kwargs):
        return self.virtual.spawn(argv, **kwargs)

    def start_mock(self, template, bus_address=None, system=False, env=None):
        """Starts a mock (a key of MOCK_TEMPLATES) on the desktop's session bus, or on the bus at
        `bus_address` (a system bus with `system`), and returns a connection to that bus once the
        mock answers calls of its own: every method of it is there from then on. Its output goes
        to <template>.log in the screenshot folder."""
        import dbus
        env = dict(env or self.env)
        address = bus_address or env["DBUS_SESSION_BUS_ADDRESS"]
        env["DBUS_SYSTEM_BUS_ADDRESS" if system else "DBUS_SESSION_BUS_ADDRESS"] = address
        log_path = os.path.join(self.screenshot_folder, template + ".log")
        with open(log_path, "ab") as log:
            process = self._spawn(mock_argv(template, system), env=env, stdout=log, stderr=subprocess.STDOUT)
        bus = dbus.bus.BusConnection(address)
        await_mock(template, bus, process, log_path)
        return bus

    def _connect_accessibility(self):
        # The accessibility bus is started on the session bus by its activation file; asking for
        # its address starts it and its registry.
        try:
            address = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                      "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                                     env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     timeout=20)
        except (OSError, subprocess.TimeoutExpired) as failure:
            raise Skip("the at-spi accessibility bus cannot be started: %s" % failure)
        if address.returncode != 0:
            raise Skip("the at-spi accessibility bus cannot be started: %s" % address.stderr.strip())
        import pyatspi  # only now: it connects to the bus in the environment at import
        self.atspi = pyatspi

    def close(self):
        if self.program is not None and self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
        self.virtual.close()
        remove_folder(self.root)

    # The program.

    def own_program(self, executable):
        """The program this desktop's tests run: a copy of their own of a build tree's program
        (see program_copy), or an installed program as it is. The copy starts as a program that
        has run and closed before: its Color.dat holds the first close's colour, so that a test's
        run that ends without the close (a kill, the "Konec" button) leaves the next start no
        empty file to report."""
        if not os.path.exists(os.path.join(os.path.dirname(os.path.abspath(executable)), "names.dat")):
            return executable
        copy = program_copy(executable, os.path.join(self.root, "program"))
        with open(os.path.join(self.root, "program", "Color.dat"), "w") as colour:
            colour.write(str(FIRST_CLOSE_COLOUR))
        return copy

    def run_program(self, executable, extra_env=None, launcher=()):
        """Starts the program, through `launcher` (an argument vector put before it) when given,
        on the desktop's clock."""
        env = dict(self.env)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                    "QT_ACCESSIBILITY": "1"})
        env.update(extra_env or {})
        if self.clock is not None:
            env = self.clock.environment(env)
        self.program_log = open(os.path.join(self.screenshot_folder, "program.log"), "wb")
        self.program = self.virtual.spawn(list(launcher) + [executable], env=env, stdout=self.program_log,
                                          stderr=subprocess.STDOUT)
        return self.program

    def application(self, name="tavenor", timeout=30):
        desktop = self.atspi.Registry.getDesktop(0)

        def found():
            if self.program is not None and self.program.poll() is not None:
                raise AssertionError("the program ended with status %s" % self.program.returncode)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == name:
                    return app
            return None

        return wait_for("the application %r on the accessibility bus" % name, found, timeout)

    # Looking things up in the accessibility tree.

    def find(self, root, what, predicate, timeout=15):
        def search():
            try:
                return self.atspi.utils.findDescendant(root, predicate, True)
            except Exception:  # the tree changes while it is walked
                return None

        return wait_for(what, search, timeout)

    def by_name(self, root, name, role=None, timeout=15):
        def matches(acc):
            return acc is not None and acc.name == name and (role is None or acc.getRoleName() == role)

        return self.find(root, "%s %r" % (role or "an object", name), matches, timeout)

    def by_pattern(self, root, pattern, role="label", timeout=15):
        regex = re.compile(pattern)
        return self.find(root, "a %s matching %r" % (role, pattern),
                         lambda acc: acc is not None and acc.getRoleName() == role and regex.fullmatch(acc.name or ""),
                         timeout)

    def window(self, app, name, timeout=15):
        """A top-level window (frame, dialog or alert) of app, by its title."""
        def found():
            for index in range(app.childCount):
                child = app.getChildAtIndex(index)
                if child is not None and child.name == name and self.showing(child):
                    return child
            return None

        return wait_for("the window %r" % name, found, timeout)

    def gone(self, app, name, timeout=15):
        def absent():
            for index in range(app.childCount):
                child = app.getChildAtIndex(index)
                if child is not None and child.name == name and self.showing(child):
                    return False
            return True

        wait_for("the window %r to go" % name, absent, timeout)

    def showing(self, acc):
        try:
            return acc.getState().contains(self.atspi.STATE_SHOWING)
        except Exception:
            return False

    def current_item(self, combo):
        """A closed list's value: the selected item of its one child, the list of its items."""
        items = combo.getChildAtIndex(0)
        for index in range(items.childCount if items is not None else 0):
            item = items.getChildAtIndex(index)
            if item is not None and item.getState().contains(self.atspi.STATE_SELECTED):
                return item.name
        return None

    def texts(self, root):
        """Every label's text under root, in tree order."""
        found = self.atspi.utils.findAllDescendants(root, lambda acc: acc.getRoleName() == "label")
        return [acc.name for acc in found]

    # What a failure says.

    def describe(self, name="tavenor"):
        """What the program shows, for a failure's message: whether it still runs, each of its
        top-level windows as the accessibility layer has them (role, title, shown or hidden, the
        texts, fields and buttons in them) and the X window with the keyboard focus. Never raises:
        it is called when something has already gone wrong."""
        lines = []
        if self.program is not None:
            status = self.program.poll()
            lines.append("the program runs (pid %d)" % self.program.pid if status is None
                         else "the program ended with status %s" % status)
        try:
            lines += self._describe_windows(name)
        except Exception as failure:  # the bus or the program may be gone
            lines.append("its accessibility tree could not be read: %r" % failure)
        try:
            lines.append("the keyboard focus is in %s" % self._focus_window())
        except Exception as failure:
            lines.append("the X focus could not be read: %r" % failure)
        return "\n".join(lines)

    def _describe_windows(self, name):
        if not hasattr(self, "atspi"):
            return ["the accessibility layer was not started"]
        desktop = self.atspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        app = next((a for a in apps if a is not None and a.name == name), None)
        if app is None:
            return ["no application %r on the accessibility bus" % name]
        lines = ["its windows on the accessibility bus:"]
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is None:
                continue
            shown = self.showing(window)
            active = shown and window.getState().contains(self.atspi.STATE_ACTIVE)
            lines.append("  %s %r, %s" % (window.getRoleName(), window.name,
                                          "shown and active" if active else "shown" if shown else "hidden"))
            if shown:
                lines += ["    " + item for item in self._contents(window)]
        return lines

    def _contents(self, root, limit=60):
        wanted = ("label", "text", "push button", "check box", "combo box", "alert", "dialog")
        found = self.atspi.utils.findAllDescendants(root, lambda acc: acc is not None and acc.getRoleName() in wanted)
        items = []
        for acc in found[:limit]:
            role = acc.getRoleName()
            state = acc.getState()
            if role == "text":
                try:
                    shown = "%r = %r" % (acc.name, acc.queryText().getText(0, -1))
                except Exception:
                    shown = repr(acc.name)
            else:
                shown = repr(acc.name)
            marks = [word for word, flag in (("focused", self.atspi.STATE_FOCUSED), ("checked", self.atspi.STATE_CHECKED))
                     if state.contains(flag)]
            items.append("%s %s%s" % (role, shown, " (%s)" % ", ".join(marks) if marks else ""))
        if len(found) > limit:
            items.append("... and %d more" % (len(found) - limit))
        return items

    def _focus_window(self):
        from Xlib import X
        connection = open_display(self.env["DISPLAY"])
        try:
            focus = connection.get_input_focus().focus
            if focus in (X.NONE, X.PointerRoot) or isinstance(focus, int):
                return "no window" if focus == X.NONE else "the window under the pointer"
            titled = focus
            # Qt gives the focus to a child of the titled top-level window.
            for _ in range(4):
                title = titled.get_wm_name()
                if title:
                    return "the window %r (0x%x)" % (title, focus.id)
                parent = titled.query_tree().parent
                if not parent or parent.id == connection.screen().root.id:
                    break
                titled = parent
            return "the untitled window 0x%x" % focus.id
        finally:
            connection.close()

    # Acting.

    def press(self, button):
        action = button.queryAction()
        for index in range(action.nActions):
            if action.getName(index).lower() in ("press", "click"):
                action.doAction(index)
                return
        raise AssertionError("%r offers no press action" % button.name)

    def type_into(self, edit, text):
        """Replaces a field's text as a user does: focus it, select all its text (End, then
        Shift+Home) and type over the selection."""
        edit.queryComponent().grabFocus()
        wait_for("the focus in %r" % edit.name, lambda: edit.getState().contains(self.atspi.STATE_FOCUSED), 30)
        self.key("End")
        shift = self.keycode(0xFFE1)
        self.atspi.Registry.generateKeyboardEvent(shift, None, self.atspi.KEY_PRESS)
        self.key("Home")
        self.atspi.Registry.generateKeyboardEvent(shift, None, self.atspi.KEY_RELEASE)
        time.sleep(0.05)
        for char in text:
            self.key(char)
        wait_for("%r to read %r" % (edit.name, text), lambda: edit.queryText().getText(0, -1) == text, 30,
                 describe=lambda: "it reads %r" % edit.queryText().getText(0, -1))

    def keycode(self, sym):
        from Xlib import display as xdisplay
        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            return connection.keysym_to_keycode(sym)
        finally:
            connection.close()

    def key(self, name):
        self.atspi.Registry.generateKeyboardEvent(keysym(name), None, self.atspi.KEY_SYM)
        time.sleep(0.03)

    # Screenshots and windows of the X display.

    def x_window(self, title, timeout=15, viewable=True):
        """The window titled `title`; only a mapped one unless `viewable` is False."""
        connection = open_display(self.env["DISPLAY"])
        try:
            return wait_for("the X window %r" % title, lambda: find_window(connection, title, viewable), timeout)
        finally:
            connection.close()

    def screenshot(self, title, file_name):
        path = os.path.join(self.screenshot_folder, file_name)
        window = self.x_window(title)
        connection = open_display(self.env["DISPLAY"])
        try:
            wait_for("the X window %r to be drawn" % title, lambda: painted(connection, window), 30)
        finally:
            connection.close()
        self.virtual.screenshot(path, window)
        return path

    def tray_icon_shown(self):
        """Whether the tray host's panel holds a window of the program's (its icon, embedded)."""
        from Xlib import X, display as xdisplay
        connection = xdisplay.Display(self.env["DISPLAY"])

        def holds_icon(window):
            try:
                if window.get_wm_class() == ("tavenor", "tavenor") and window.get_attributes().map_state == X.IsViewable:
                    return True
                return any(holds_icon(child) for child in window.query_tree().children)
            except Exception:  # a window went while it was looked at
                return False

        try:
            for window in connection.screen().root.query_tree().children:
                try:
                    if window.get_wm_class() == ("panel", "trayer") and holds_icon(window):
                        return True
                except Exception:
                    continue
            return False
        finally:
            connection.close()

    def tray_centre(self):
        """The middle of the tray host's panel, where the program's only icon sits."""
        from Xlib import X, display as xdisplay
        connection = xdisplay.Display(self.env["DISPLAY"])

        def panel():
            for window in connection.screen().root.query_tree().children:
                try:
                    if window.get_wm_class() == ("panel", "trayer") and window.get_attributes().map_state == X.IsViewable:
                        geometry = window.get_geometry()
                        return geometry.x + geometry.width // 2, geometry.y + geometry.height // 2
                except Exception:
                    continue
            return None

        try:
            return wait_for("the tray host's panel", panel, 30)
        finally:
            connection.close()

    def popup_open(self):
        """Whether a pop-up menu of the program (an override-redirect window) is on the screen."""
        from Xlib import X, display as xdisplay
        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            for window in connection.screen().root.query_tree().children:
                try:
                    attributes = window.get_attributes()
                    if (attributes.override_redirect and attributes.map_state == X.IsViewable
                            and window.get_wm_class() == ("tavenor", "tavenor")):
                        return True
                except Exception:
                    continue
            return False
        finally:
            connection.close()

    def open_tray_menu(self):
        """Opens the tray icon's menu with the right button."""
        x, y = self.tray_centre()
        for attempt in range(3):
            self.atspi.Registry.generateMouseEvent(x, y, "b3c")
            try:
                wait_for("the tray menu to open", self.popup_open, 30)
                return
            except AssertionError:
                if attempt == 2:
                    raise

    def tray_menu(self, keys, screenshot=None):
        """Opens the tray icon's menu and works it with the keyboard: "Down" from nothing selects
        the first item, "Up" the last."""
        self.open_tray_menu()
        time.sleep(0.3)  # the menu takes the keyboard once it is shown
        if screenshot:
            subprocess.run(["import", "-window", "root", os.path.join(self.screenshot_folder, screenshot)],
                           env=self.env, check=True, timeout=30)
        for name in keys:
            self.key(name)
            time.sleep(0.15)
        wait_for("the tray menu to close", lambda: not self.popup_open(), 30)

    def activate(self, title):
        """Gives a window the keyboard focus, as a window manager does when it is clicked (with no
        window manager on the display, a window closing leaves the focus nowhere), and returns
        once the program has taken it: its window is active for assistive tools."""
        from Xlib import X
        window_id = self.x_window(title)
        with x_requests(self.env["DISPLAY"]) as connection:
            connection.create_resource_object("window", window_id).set_input_focus(X.RevertToParent, X.CurrentTime)
        frame = self.window(self.application(), title)
        wait_for("the window %r to take the keyboard focus" % title,
                 lambda: frame.getState().contains(self.atspi.STATE_ACTIVE), 30, describe=self.describe)

    def close_window(self, title):
        """Sends the window the close request a window manager sends for its close box."""
        from Xlib import X, protocol
        window_id = self.x_window(title)
        with x_requests(self.env["DISPLAY"]) as connection:
            window = connection.create_resource_object("window", window_id)
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)


@contextlib.contextmanager
def x_requests(display_name):
    """A connection to the X display for requests that change something (the focus, a sent
    event). It ends with a round trip before it closes: the X server throws away what it has not
    yet read from a connection that has hung up, and a loaded server often has not read it, so
    a flush alone loses such requests now and then."""
    connection = open_display(display_name)
    try:
        yield connection
        connection.sync()
    finally:
        connection.close()

def keysym(char):
    names = {"Return": 0xFF0D, "Tab": 0xFF09, "BackSpace": 0xFF08, "End": 0xFF57, "Home": 0xFF50, "Up": 0xFF52, "Down": 0xFF54}
    if char in names:
        return names[char]
    code = ord(char)
    return code if code < 0x100 else 0x01000000 | code


def run_scenario(doc, scenario, helpers=0, clock=None):
    """The main of an end-to-end test: `scenario(desktop, executable, *helper_paths)` on a fresh
    desktop, from the command line <tavenor executable> <screenshot folder> followed by `helpers`
    paths of helper programs, with the programs on a clock started at `clock` (local time,
    "YYYY-MM-DD HH:MM:SS") when given. Exit status 0 on success, 77 when the accessibility layer
    or faketime is missing here, 1 on a failure (with the program's output)."""
    if len(sys.argv) != 3 + helpers:
        print(doc)
        return 2
    if clock is not None and faketime_missing():
        print("SKIPPED: faketime is not installed")
        return 77
    executable, shots_folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    helper_paths = [os.path.abspath(path) for path in sys.argv[3:]]
    desktop = Desktop(shots_folder, clock=FakeClock(clock) if clock is not None else None)
    try:
        desktop.start()
        shots = scenario(desktop, desktop.own_program(executable), *helper_paths)
        if shots:
            print("screenshots: " + ", ".join(shots))
        return 0
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        return 77
    except Exception:
        traceback.print_exc()
        print("--- what the program shows ---")
        print(desktop.describe())
        log = os.path.join(shots_folder, "program.log")
        if os.path.exists(log):
            print("--- the program's output ---")
            print(open(log, encoding="utf-8", errors="replace").read())
        return 1
    finally:
        desktop.close()

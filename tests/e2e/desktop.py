"""A throw-away desktop for driving the real Tavenor program: a virtual X display (Xvfb), a
session bus of its own (with the accessibility bus that at-spi starts on it), a tray host, and
the program under a temporary config folder, so the real user's state is never touched.

Everything started here is ended by Desktop.close(), also when a test fails half-way. Programs are
started by argument vector only.

Run with /usr/bin/python3: pyatspi and Xlib are Debian's modules.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class Skip(Exception):
    """The accessibility layer could not be started at all: the test cannot run here."""


def wait_for(what, predicate, timeout=15.0, interval=0.1, describe=None):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            seen = "; " + describe() if describe else ""
            raise AssertionError("timed out after %.0f s waiting for %s%s" % (timeout, what, seen))
        time.sleep(interval)


def free_display():
    number = 90
    while os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
        number += 1
    return number


class Desktop:
    def __init__(self, screenshot_folder):
        self.root = tempfile.mkdtemp(prefix="tavenor-e2e-")
        self.screenshot_folder = screenshot_folder
        os.makedirs(screenshot_folder, exist_ok=True)
        self.processes = []
        self.bus_pid = None
        self.program = None
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.config_home = os.path.join(self.root, "config")
        os.makedirs(self.config_home)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.update({
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        })
        os.makedirs(self.env["HOME"])

    # Start and end.

    def start(self):
        try:
            self._start_display()
            self._start_bus()
            self._start_tray()
            self._connect_accessibility()
        except BaseException:
            self.close()
            raise

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        number = free_display()
        self.env["DISPLAY"] = ":%d" % number
        log = open(os.path.join(self.root, "xvfb.log"), "wb")
        xvfb = self._spawn(["Xvfb", self.env["DISPLAY"], "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                           stdout=log, stderr=subprocess.STDOUT)

        def answers():
            if xvfb.poll() is not None:
                raise AssertionError("Xvfb ended at once; see %s" % log.name)
            return subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        wait_for("Xvfb on " + self.env["DISPLAY"], answers)

    def _start_bus(self):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, stdout=subprocess.PIPE, check=True, text=True, timeout=20).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.bus_pid = int(out[1])
        # This process talks to the same bus and display through pyatspi.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        os.environ["DISPLAY"] = self.env["DISPLAY"]

    def _start_tray(self):
        self._spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                     "--transparent", "false"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None
        shutil.rmtree(self.root, ignore_errors=True)

    # The program.

    def run_program(self, executable, extra_env=None):
        env = dict(self.env)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                    "QT_ACCESSIBILITY": "1"})
        env.update(extra_env or {})
        self.program_log = open(os.path.join(self.screenshot_folder, "program.log"), "wb")
        self.program = subprocess.Popen([executable], env=env, stdin=subprocess.DEVNULL, stdout=self.program_log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(self.program)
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

    def texts(self, root):
        """Every label's text under root, in tree order."""
        found = self.atspi.utils.findAllDescendants(root, lambda acc: acc.getRoleName() == "label")
        return [acc.name for acc in found]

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
        wait_for("the focus in %r" % edit.name, lambda: edit.getState().contains(self.atspi.STATE_FOCUSED), 5)
        self.key("End")
        shift = self.keycode(0xFFE1)
        self.atspi.Registry.generateKeyboardEvent(shift, None, self.atspi.KEY_PRESS)
        self.key("Home")
        self.atspi.Registry.generateKeyboardEvent(shift, None, self.atspi.KEY_RELEASE)
        time.sleep(0.05)
        for char in text:
            self.key(char)
        wait_for("%r to read %r" % (edit.name, text), lambda: edit.queryText().getText(0, -1) == text, 5,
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

    def x_window(self, title, timeout=15):
        from Xlib import X, display as xdisplay
        connection = xdisplay.Display(self.env["DISPLAY"])
        net_name = connection.intern_atom("_NET_WM_NAME")
        utf8 = connection.intern_atom("UTF8_STRING")

        def search(window):
            try:
                attributes = window.get_attributes()
                prop = window.get_full_property(net_name, utf8)
                name = prop.value.decode("utf-8") if prop else None
                if name == title and attributes.map_state == X.IsViewable:
                    return window.id
                for child in window.query_tree().children:
                    found = search(child)
                    if found:
                        return found
            except Exception:
                return None
            return None

        try:
            return wait_for("the X window %r" % title, lambda: search(connection.screen().root), timeout)
        finally:
            connection.close()

    def screenshot(self, title, file_name):
        path = os.path.join(self.screenshot_folder, file_name)
        window = self.x_window(title)
        time.sleep(0.5)  # let the window paint
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True, timeout=30)
        return path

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
            return wait_for("the tray host's panel", panel, 10)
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

    def tray_menu(self, keys, screenshot=None):
        """Opens the tray icon's menu with the right button and works it with the keyboard (the
        menu is not on the accessibility bus): "Down" from nothing selects the first item, "Up"
        the last."""
        x, y = self.tray_centre()
        for attempt in range(3):
            self.atspi.Registry.generateMouseEvent(x, y, "b3c")
            try:
                wait_for("the tray menu to open", self.popup_open, 5)
                break
            except AssertionError:
                if attempt == 2:
                    raise
        time.sleep(0.3)  # the menu takes the keyboard once it is shown
        if screenshot:
            subprocess.run(["import", "-window", "root", os.path.join(self.screenshot_folder, screenshot)],
                           env=self.env, check=True, timeout=30)
        for name in keys:
            self.key(name)
            time.sleep(0.15)
        wait_for("the tray menu to close", lambda: not self.popup_open(), 5)

    def activate(self, title):
        """Gives a window the keyboard focus, as a window manager does when it is clicked: with no
        window manager on the display, a window closing leaves the focus nowhere."""
        from Xlib import X, display as xdisplay
        window_id = self.x_window(title)
        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            window = connection.create_resource_object("window", window_id)
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            connection.flush()
        finally:
            connection.close()
        time.sleep(0.3)

    def close_window(self, title):
        """Sends the window the close request a window manager sends for its close box."""
        from Xlib import X, display as xdisplay, protocol
        window_id = self.x_window(title)
        connection = xdisplay.Display(self.env["DISPLAY"])
        try:
            window = connection.create_resource_object("window", window_id)
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
            connection.flush()
        finally:
            connection.close()


def keysym(char):
    names = {"Return": 0xFF0D, "Tab": 0xFF09, "BackSpace": 0xFF08, "End": 0xFF57, "Home": 0xFF50, "Up": 0xFF52, "Down": 0xFF54}
    if char in names:
        return names[char]
    code = ord(char)
    return code if code < 0x100 else 0x01000000 | code

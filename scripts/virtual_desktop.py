#!/usr/bin/python3
"""A throw-away desktop for running Tavenor where there is no screen: a virtual X display (Xvfb
on a display number it picks itself), a session bus of its own and a tray host (trayer). Each
part is waited for until it is ready (the display has said its number, the bus its address, the
tray host owns the tray selection), never for a fixed time. Used by scripts/run.sh,
scripts/bench.sh and tests/e2e/desktop.py.

As a command:

    virtual_desktop.py run [--size WxH] [--window TITLE [--screenshot PNG]] [--seconds N] -- COMMAND...
        Starts the desktop, runs COMMAND on it (DISPLAY, DBUS_SESSION_BUS_ADDRESS,
        XDG_RUNTIME_DIR and QT_QPA_PLATFORM=xcb set, TAVENOR_VIRTUAL_DESKTOP=1 to say so), and
        ends everything when COMMAND ends; its exit status is COMMAND's. With --window it waits
        for a window of that title to be mapped and painted, and with --screenshot it then saves
        the whole screen there. --seconds ends COMMAND after N seconds. Ctrl+C, SIGTERM and SIGHUP
        reach COMMAND and end the desktop after it.

    virtual_desktop.py session-bus
        Starts one more session bus and prints "ADDRESS PID": for giving each of several programs
        on one desktop a bus of its own. The caller ends it (kill PID).

Programs are started by argument vector only. Needs Debian's /usr/bin/python3 (python3-xlib).
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class DesktopError(Exception):
    """A part of the desktop did not start; the message says which and where its log is."""


def wait_for(what, predicate, timeout=15.0, interval=0.05, describe=None):
    """Calls predicate until it gives a true value, which is returned; AssertionError after
    timeout seconds (describe() adds what was seen instead)."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            seen = "; " + describe() if describe else ""
            raise AssertionError("timed out after %.0f s waiting for %s%s" % (timeout, what, seen))
        time.sleep(interval)


# The desktop's session bus starts on demand only what the desktop needs of the machine (the
# accessibility bus). With the machine's whole set of services, a program's call could start a
# real portal, notification daemon or service manager, which would take a name that a test's mock
# is about to own, or mount its files in the desktop's runtime folder.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=%(folder)s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%(folder)s/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
ON_DEMAND_SERVICES = ["org.a11y.Bus.service"]


def machine_service_file(name):
    data_dirs = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
    for folder in data_dirs.split(":"):
        path = os.path.join(folder, "dbus-1", "services", name)
        if os.path.isfile(path):
            return path
    return None


def start_session_bus(env, folder=None):
    """Starts a session bus daemon whose socket, configuration and on-demand services are in
    folder (a new temporary folder when None); returns (address, pid) once it listens. It
    outlives the caller unless ended."""
    if folder is None:
        folder = tempfile.mkdtemp(prefix="tavenor-bus-")
    os.makedirs(os.path.join(folder, "services"), exist_ok=True)
    for name in ON_DEMAND_SERVICES:
        source = machine_service_file(name)
        if source:
            shutil.copy(source, os.path.join(folder, "services", name))
    config = os.path.join(folder, "session.conf")
    with open(config, "w", encoding="utf-8") as file:
        file.write(BUS_CONFIG % {"folder": folder})
    out = subprocess.run(["dbus-daemon", "--config-file=" + config, "--fork", "--print-address=1",
                          "--print-pid=1"],
                         env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, check=True, text=True,
                         timeout=20).stdout.split()
    return out[0], int(out[1])


def remove_folder(path):
    """Removes a throw-away folder as far as it can. A file system that a desktop's service mounted
    in it and left behind when its bus went (a FUSE mount answers "not connected") is let go
    first; what still cannot be removed stays in the temporary folder, as the test is over."""
    try:
        shutil.rmtree(path, ignore_errors=True)
    except OSError:
        with open(os.devnull, "wb") as quiet:
            with open("/proc/self/mounts", encoding="utf-8", errors="replace") as mounts:
                points = [line.split()[1] for line in mounts if line.split()[1].startswith(path)]
            for point in sorted(points, reverse=True):
                subprocess.run(["umount", "-l", point], stdout=quiet, stderr=quiet, check=False)
        try:
            shutil.rmtree(path, ignore_errors=True)
        except OSError:
            pass


def end_process(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def open_display(name):
    from Xlib import display as xdisplay
    return xdisplay.Display(name)


def find_window(connection, title, viewable=True):
    """The id of a window whose _NET_WM_NAME (or WM_NAME) is title, or None; only a viewable one
    unless `viewable` is False (a minimized or hidden window is not)."""
    from Xlib import X
    net_name = connection.intern_atom("_NET_WM_NAME")
    utf8 = connection.intern_atom("UTF8_STRING")

    def name_of(window):
        prop = window.get_full_property(net_name, utf8)
        if prop:
            return prop.value.decode("utf-8", "replace")
        plain = window.get_wm_name()
        return plain.decode("latin-1") if isinstance(plain, bytes) else plain

    def search(window):
        try:
            if (not viewable or window.get_attributes().map_state == X.IsViewable) and name_of(window) == title:
                return window.id
            for child in window.query_tree().children:
                found = search(child)
                if found:
                    return found
        except Exception:  # a window went while it was looked at
            return None
        return None

    return search(connection.screen().root)


def painted(connection, window_id):
    """Whether the window shows more than one colour, i.e. something has been drawn in it."""
    from Xlib import X
    try:
        window = connection.create_resource_object("window", window_id)
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    except Exception:
        return False
    data = image.data
    step = max(4, (len(data) // 4096) // 4 * 4)
    return len({bytes(data[i:i + 4]) for i in range(0, len(data) - 3, step)}) > 1


class VirtualDesktop:
    """The display, the bus and the tray host, started by start() and ended by close() (also
    when start() fails half-way). env is the environment for programs on the desktop."""

    def __init__(self, size="1024x768", base_env=None):
        self.size = size
        self.root = tempfile.mkdtemp(prefix="tavenor-desktop-")
        self.processes = []
        self.bus_pid = None
        self.env = dict(os.environ if base_env is None else base_env)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                     "XDG_SESSION_TYPE"):
            self.env.pop(name, None)
        runtime = os.path.join(self.root, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update({"XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "xcb", "TAVENOR_VIRTUAL_DESKTOP": "1"})

    @property
    def display(self):
        return self.env.get("DISPLAY")

    def log(self, name):
        return os.path.join(self.root, name)

    def start(self):
        try:
            self._start_display()
            self._start_bus()
            self._start_tray()
        except BaseException:
            self.close()
            raise
        return self

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    def spawn(self, argv, env=None, **kwargs):
        """Starts a program on the desktop, in a process group of its own, ended by close()."""
        process = subprocess.Popen(argv, env=self.env if env is None else env, stdin=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        # Xvfb picks a free display number itself and writes it to the pipe once it accepts
        # clients, so two desktops started at once never race for a number.
        read_end, write_end = os.pipe()
        with open(self.log("xvfb.log"), "wb") as log:
            try:
                xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24",
                                   "-nolisten", "tcp"], stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
            finally:
                os.close(write_end)
        said = b""
        end = time.monotonic() + 30
        try:
            while not said.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise DesktopError("Xvfb gave no display number within 30 s; see " + self.log("xvfb.log"))
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise DesktopError("Xvfb ended at once (status %s); see %s"
                                       % (xvfb.poll(), self.log("xvfb.log")))
                said += chunk
        finally:
            os.close(read_end)
        self.env["DISPLAY"] = ":" + said.decode().strip()

    def _start_bus(self):
        address, self.bus_pid = start_session_bus(self.env, self.log("bus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_tray(self):
        with open(self.log("trayer.log"), "wb") as log:
            tray = self.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                               "--height", "24", "--transparent", "false"], stdout=log, stderr=subprocess.STDOUT)
        connection = open_display(self.display)
        try:
            selection = connection.intern_atom("_NET_SYSTEM_TRAY_S%d" % connection.get_default_screen())

            def owned():
                if tray.poll() is not None:
                    raise DesktopError("the tray host ended at once; see " + self.log("trayer.log"))
                return connection.get_selection_owner(selection) != 0

            wait_for("the tray host to own the tray", owned, 15)
        finally:
            connection.close()
        # For the bench, which counts the tray host's wake-ups beside a program's.
        self.env["VIRTUAL_DESKTOP_TRAY_PID"] = str(tray.pid)

    def wait_for_window(self, title, timeout=30, process=None):
        """Waits until a window of that title is mapped and something is drawn in it; returns its
        id. process: a program whose end stops the wait with an error."""
        connection = open_display(self.display)
        try:
            def shown():
                if process is not None and process.poll() is not None:
                    raise DesktopError("the program ended (status %s) before its window %r was shown"
                                       % (process.returncode, title))
                window = find_window(connection, title)
                return window if window and painted(connection, window) else None

            return wait_for("the window %r" % title, shown, timeout)
        finally:
            connection.close()

    def screenshot(self, path, window="root"):
        subprocess.run(["import", "-window", str(window), path], env=self.env, stdin=subprocess.DEVNULL,
                       check=True, timeout=30)
        return path

    def close(self):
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
                    process.wait()
        self.processes = []
        if self.bus_pid:
            end_process(self.bus_pid)
            self.bus_pid = None
        remove_folder(self.root)


def run(arguments):
    def say(text):
        print("desktop: " + text, flush=True)

    desktop = VirtualDesktop(arguments.size)
    try:
        desktop.start()
    except (DesktopError, AssertionError, OSError, subprocess.SubprocessError) as failure:
        print("desktop: the virtual desktop did not start: %s" % failure, file=sys.stderr)
        return 1
    say("a virtual X display %s (%s) with a tray host and a session bus of its own" % (desktop.display, arguments.size))
    # The command stays in this process group, so Ctrl+C in a terminal reaches it directly.
    command = subprocess.Popen(arguments.command, env=desktop.env)
    received = []

    def forward(number, _frame):
        received.append(number)
        if command.poll() is None:
            command.send_signal(number)

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, forward)
    try:
        if arguments.window:
            try:
                desktop.wait_for_window(arguments.window, 30, command)
            except (DesktopError, AssertionError) as failure:
                print("desktop: %s" % failure, file=sys.stderr)
                if command.poll() is None:
                    command.terminate()
                command.wait()
                return 1
            if arguments.screenshot:
                desktop.screenshot(arguments.screenshot)
                say("the window %r is shown; a screenshot of the screen is in %s"
                    % (arguments.window, arguments.screenshot))
            else:
                say("the window %r is shown" % arguments.window)
        if arguments.seconds is not None:
            say("ending it after %g seconds (--seconds)" % arguments.seconds)
            try:
                command.wait(arguments.seconds)
            except subprocess.TimeoutExpired:
                command.terminate()
        elif arguments.window:
            say("press Ctrl+C to end it")
        status = command.wait()
    finally:
        if command.poll() is None:
            command.kill()
            command.wait()
        desktop.close()
    if received and status < 0:
        return 128 + received[0]
    return status if status >= 0 else 128 - status


def main(argv):
    parser = argparse.ArgumentParser(description="A throw-away desktop: Xvfb, a session bus and a tray host.")
    commands = parser.add_subparsers(dest="what", required=True)
    run_parser = commands.add_parser("run", help="run a command on a new virtual desktop")
    run_parser.add_argument("--size", default="1024x768", help="the screen's size, WIDTHxHEIGHT")
    run_parser.add_argument("--window", help="wait for a window of this title to be shown")
    run_parser.add_argument("--screenshot", help="with --window: save the screen here once it is shown")
    run_parser.add_argument("--seconds", type=float, help="end the command after this many seconds")
    run_parser.add_argument("command", nargs=argparse.REMAINDER)
    commands.add_parser("session-bus", help="start one more session bus; prints ADDRESS PID")
    arguments = parser.parse_args(argv)
    if arguments.what == "session-bus":
        address, pid = start_session_bus(dict(os.environ))
        print(address, pid)
        return 0
    if arguments.command[:1] == ["--"]:
        arguments.command = arguments.command[1:]
    if not arguments.command:
        parser.error("run: no command given")
    if arguments.screenshot and not arguments.window:
        parser.error("run: --screenshot needs --window")
    return run(arguments)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""The real Tavenor program on a Wayland compositor that leaves the windows' frames to the
programs (weston, its X11 back-end in a window of the test's Xvfb, so that the test's pointer
reaches it):

- the maximize button that Qt draws on the main window, and on the warning dialog, does not end
  the program: the window stays in its own size and the program runs on, its alarm armed;
- with no tray, arming minimizes the main window, and a second start brings it back (Wayland
  lets a program minimize its window, not restore it: it is shown anew);
- "Zobrazit" on the warning's notice brings the dialog in front of a window that covers it and
  has the focus, when the notification service sends no activation token (as gnome-shell 43
  does not): the dialog is shown anew, and has the focus;
- no warning of an X11 tray on the way.

    /usr/bin/python3 tests/e2e/wayland_test.py <tavenor executable> <output folder>

Exit status 0 on success, 77 when weston or the accessibility layer is missing here, 1 on a failure.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Skip, run_scenario, wait_for  # noqa: E402
from shell_test import NotificationService  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
# weston's desktop in one colour of its own, so that a window is every pixel not of it.
BACKGROUND = (0x00, 0x22, 0x44)
OUTPUT_SIZE = (1024, 768)
# Where Qt's own frame has its maximize button: the middle of the title bar's second button from
# the right, counted from the frame's top right corner.
MAXIMIZE_FROM_TOP_RIGHT = (40, 14)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def real_clock(env):
    """The environment without a faked clock: weston paints its frames by the real one, and under
    a faked clock its first frame never comes."""
    return {name: value for name, value in env.items()
            if name != "LD_PRELOAD" and not name.startswith("FAKETIME")}


class Weston:
    """weston with its X11 back-end, its output a window of the test's X display."""

    def __init__(self, desktop):
        from Xlib import display as xdisplay
        if shutil.which("weston") is None:
            raise Skip("weston is not installed")
        self.desktop = desktop
        self.socket = "tavenor-wayland-%d" % os.getpid()
        config = os.path.join(desktop.root, "weston.ini")
        with open(config, "w") as ini:
            ini.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                      "background-color=0xff%02x%02x%02x\n" % BACKGROUND)
        self.log = open(os.path.join(desktop.screenshot_folder, "weston.log"), "wb")
        self.process = desktop._spawn(["weston", "--config=" + config, "--backend=x11-backend.so", "--use-pixman",
                                       "--socket=" + self.socket, "--width=%d" % OUTPUT_SIZE[0],
                                       "--height=%d" % OUTPUT_SIZE[1]],
                                      env=real_clock(desktop.env), stdout=self.log, stderr=subprocess.STDOUT)
        runtime = desktop.env["XDG_RUNTIME_DIR"]
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, self.socket))
                 or self.process.poll() is not None, 20)
        check(self.process.poll() is None, "weston runs; see %s" % self.log.name)
        self.x = xdisplay.Display(desktop.env["DISPLAY"])
        self.output = wait_for("weston's output window", self._output_window, 30)
        self.park_pointer()
        wait_for("weston's background", lambda: self.window_frames() is None, 30,
                 describe=lambda: "the output shows %r (%s)" % (self.window_frames(), self.screenshot("weston.png")))

    def _output_window(self):
        for child in self.x.screen().root.query_tree().children:
            geometry = child.get_geometry()
            title = child.get_full_property(self.x.intern_atom("_NET_WM_NAME"), 0)
            name = title.value.decode("utf-8", "replace") if title else ""
            if "Weston" in name and (geometry.width, geometry.height) == OUTPUT_SIZE:
                return child
        return None

    def screenshot(self, name):
        path = os.path.join(self.desktop.screenshot_folder, name)
        subprocess.run(["import", "-window", hex(self.output.id), path], env=self.desktop.env, timeout=20)
        return path

    def program_env(self):
        return {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": self.socket, "DISPLAY": ""}

    def window_frames(self):
        """The bounding box (left, top, right, bottom) of everything on weston's output that is
        not its background, or None when nothing is shown."""
        from Xlib import X
        image = self.output.get_image(0, 0, OUTPUT_SIZE[0], OUTPUT_SIZE[1], X.ZPixmap, 0xFFFFFFFF)
        data, width = image.data, OUTPUT_SIZE[0]
        background = bytes([BACKGROUND[2], BACKGROUND[1], BACKGROUND[0]])
        left = top = right = bottom = None
        # The pointer is kept in the bottom right corner (park_pointer), where its picture is left out.
        pointer_corner = (width - 30, OUTPUT_SIZE[1] - 30)
        for y in range(0, OUTPUT_SIZE[1], 2):
            row = data[y * width * 4:(y + 1) * width * 4]
            for x in range(0, width, 2):
                if row[x * 4:x * 4 + 3] != background and not (x >= pointer_corner[0] and y >= pointer_corner[1]):
                    left = x if left is None else min(left, x)
                    right = x if right is None else max(right, x)
                    top = y if top is None else top
                    bottom = y
        return None if left is None else (left, top, right, bottom)

    def click(self, x, y):
        """A left click at (x, y) of weston's output. weston follows the X pointer's movements,
        not its place: the pointer is first run into the top left corner, where weston's stops."""
        from Xlib import X
        from Xlib.ext import xtest
        for position in [(OUTPUT_SIZE[0] - 1, OUTPUT_SIZE[1] - 1), (0, 0), (x, y)]:
            xtest.fake_input(self.x, X.MotionNotify, x=position[0], y=position[1])
            self.x.sync()
            time.sleep(0.2)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        self.x.sync()
        time.sleep(0.1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()
        self.park_pointer()

    def park_pointer(self):
        """Puts weston's pointer into the bottom right corner, out of the way of what is looked at."""
        from Xlib import X
        from Xlib.ext import xtest
        for position in [(0, 0), (OUTPUT_SIZE[0] - 1, OUTPUT_SIZE[1] - 1)]:
            xtest.fake_input(self.x, X.MotionNotify, x=position[0], y=position[1])
            self.x.sync()
            time.sleep(0.2)

    def steady_frame(self):
        """The window's frame once weston shows it in the same place twice in a row."""
        first = self.window_frames()
        time.sleep(0.3)
        return first if first is not None and first == self.window_frames() else None

    def maximize_the_one_window(self, what):
        frame = wait_for("%s on weston's output" % what, self.steady_frame, 30,
                         describe=lambda: "the output shows %r" % (self.window_frames(),))
        left, top, right, bottom = frame
        check(right - left < OUTPUT_SIZE[0] - 50, "%s is not already as wide as the output: %r" % (what, frame))
        self.click(right - MAXIMIZE_FROM_TOP_RIGHT[0], top + MAXIMIZE_FROM_TOP_RIGHT[1])
        return frame

    def close(self):
        self.x.close()
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(5)


def start(desktop, executable, weston):
    desktop.run_program(executable, weston.program_env())
    app = desktop.application()
    return app, desktop.window(app, MAIN, timeout=30)


def client(desktop, executable, weston, *arguments):
    env = dict(desktop.env)
    env.update(weston.program_env())
    if desktop.clock is not None:
        env = desktop.clock.environment(env)
    return subprocess.run([executable, *arguments], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=30)


def size_kept(weston, what, before):
    """After a click on the maximize button the window is shown again in its own size."""
    def same_size():
        # The frame is scanned every second pixel: a size within two pixels is the same.
        frame = weston.window_frames()
        if frame is None:
            return None
        size, was = (frame[2] - frame[0], frame[3] - frame[1]), (before[2] - before[0], before[3] - before[1])
        return frame if abs(size[0] - was[0]) <= 2 and abs(size[1] - was[1]) <= 2 else None
    return wait_for("%s shown in its own size after the maximize button" % what, same_size, 30,
                    describe=lambda: "the output shows %r, before %r" % (weston.window_frames(), before))


def scenario(desktop, executable):
    weston = Weston(desktop)
    try:
        service = NotificationService(desktop)
        app, main = start(desktop, executable, weston)
        clock = desktop.by_pattern(main, r"\d{1,2}:\d{2}:\d{2}")
        before = weston.maximize_the_one_window("the main window")
        time.sleep(1.5)  # a frame or two after the click: weston ended the connection at the first
        check(desktop.program.poll() is None, "the maximize button did not end the program (status %s)"
              % desktop.program.returncode)
        after = size_kept(weston, "the main window", before)
        first = clock.name
        wait_for("the clock to tick after the maximize button", lambda: clock.name != first, 30)
        print("maximize on the main window: the program runs on, the window is %dx%d as before"
              % (after[2] - after[0], after[3] - after[1]))

        # No tray on this desktop: arming minimizes the window, and weston shows it no more.
        armed = client(desktop, executable, weston, "--minutka", "10m")
        check(armed.returncode == 0, "arming from the command line: %s %s" % (armed.stdout, armed.stderr))
        wait_for("the main window minimized", lambda: weston.window_frames() is None, 30,
                 describe=lambda: "the output shows %r" % (weston.window_frames(),))
        again = client(desktop, executable, weston)
        check(again.returncode == 0, "the second start ends with 0: %s %s" % (again.stdout, again.stderr))
        wait_for("the main window back after a second start", weston.window_frames, 30)
        wait_for("the main window showing", lambda: desktop.showing(main), 30)
        print("no tray: arming minimized the window, a second start brought it back")

        # The warning dialog's maximize button, with the main window out of the way.
        armed = client(desktop, executable, weston, "--minutka", "40s", "--upozornit", "35s")
        check(armed.returncode == 0, "arming with a warning: %s %s" % (armed.stdout, armed.stderr))
        wait_for("the main window minimized", lambda: weston.window_frames() is None, 30)
        warning = desktop.window(app, "Upozornění", timeout=20)
        before = weston.maximize_the_one_window("the warning dialog")
        time.sleep(1.5)
        check(desktop.program.poll() is None, "the dialog's maximize button did not end the program (status %s)"
              % desktop.program.returncode)
        size_kept(weston, "the warning dialog", before)
        status = client(desktop, executable, weston, "--stav")
        check(status.returncode == 0 and "minutka" in status.stdout.lower(),
              "the alarm is still armed: %r %r" % (status.stdout, status.stderr))
        print("maximize on the warning dialog: the program runs on, the alarm armed")

        # A window over the whole output takes the focus; the user clicks "Zobrazit" on the notice,
        # and the service reports it without an activation token.
        notify = wait_for("the warning's notice", lambda: service.calls("Notify"), 30)
        check(notify[-1][6].get("resident") == True, "the notice is resident: %r" % dict(notify[-1][6]))  # noqa: E712
        cover_env = dict(desktop.env, WAYLAND_DISPLAY=weston.socket)
        cover_env.pop("DISPLAY", None)
        cover = desktop._spawn(["weston-fullscreen", "-w", str(OUTPUT_SIZE[0]), "-h", str(OUTPUT_SIZE[1])],
                               env=cover_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            active = lambda: warning.getState().contains(desktop.atspi.STATE_ACTIVE)  # noqa: E731
            wait_for("the covering window to take the focus from the dialog", lambda: not active(), 30)
            service.emit("ActionInvoked", "us", [len(notify), "show"])
            wait_for("the warning dialog in front with the focus after Zobrazit", active, 30)
            print("Zobrazit without a token: the dialog came in front of the covering window, with the focus")
        finally:
            cover.terminate()
            cover.wait(5)
        desktop.press(desktop.by_name(warning, "OK", "push button"))
        desktop.gone(app, "Upozornění")

        desktop.program.terminate()
        check(desktop.program.wait(15) == 0, "the program ends on SIGTERM with 0")
        with open(os.path.join(desktop.screenshot_folder, "program.log"), encoding="utf-8", errors="replace") as log:
            output = log.read()
        check("systemTrayWindowChanged" not in output and "No such signal" not in output,
              "no warning of Qt's X11 tray on Wayland without a tray: %r" % output)
        return []
    finally:
        weston.close()


def main():
    return run_scenario(__doc__, scenario)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The real Tavenor program at the edges of its life, end to end on a throw-away desktop:

- an alarm-clock alarm is stored when the process is told to end (SIGTERM), also while a box or
  the warning dialog is open, and the next start restores it and fires it;
- a crash (SIGKILL) right after arming keeps the alarm, one right after cancelling does not
  bring it back;
- a session manager's save request and its end store the alarm (through a minimal XSMP session
  manager of the tests, xsmp_manager);
- a second start brings the first copy's window back and ends with status 0, storing nothing,
  and a saved alarm fires once, not twice;
- "--help" and "--version" answer at once;
- with no tray, arming minimizes the window to the taskbar (a window manager runs for it), the
  window can be restored, and a tray started later gets the icon;
- on a headless Wayland compositor the program shows its main window.

    /usr/bin/python3 tests/e2e/session_test.py <tavenor> <screenshot folder> <xsmp_manager>

Exit status 0 on success, 77 when the accessibility layer cannot start here, 1 on a failure.
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for, x_requests  # noqa: E402
from program_test import arm_clock_alarm  # noqa: E402

MAIN = "Tavenor 1.0 CZ"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def hive_text(desktop):
    path = os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg")
    try:
        with open(path, "rb") as hive:
            return hive.read().decode("utf-8", errors="replace")
    except FileNotFoundError:
        return ""


def stored_armed(desktop):
    return '"Alarm"=dword:00000001' in hive_text(desktop)


def forget_hive(desktop):
    """Removes the hive, so that what is in it afterwards was written by what comes next (arming
    itself writes the saved alarm)."""
    try:
        os.remove(os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg"))
    except FileNotFoundError:
        pass


def start_main(desktop, executable, extra_env=None):
    """Starts the program and finds its main window; an earlier run's entry on the accessibility
    bus may linger a moment, so the application is told by its process."""
    program = desktop.run_program(executable, extra_env)
    registry = desktop.atspi.Registry.getDesktop(0)

    def found():
        if program.poll() is not None:
            raise AssertionError("the program ended with status %s" % program.returncode)
        for index in range(registry.childCount):
            app = registry.getChildAtIndex(index)
            try:
                if app is not None and app.name == "tavenor" and app.get_process_id() == program.pid:
                    return app
            except Exception:
                continue
        return None

    app = wait_for("the program on the accessibility bus", found, 30)
    return app, desktop.window(app, MAIN, timeout=30)


def start_restoring(desktop, executable, at):
    """Starts the program again to restore an alarm clock due at `at`. A restore is only for an
    alarm still ahead, so a start that came too late to tell (a machine under heavy load) is said
    as such rather than as a lost alarm."""
    app, main = start_main(desktop, executable)
    left = desktop.clock.seconds_until(at)
    check(left > 0, "the test came too late: the program was started again %.1f s after the alarm's "
          "instant %s, so it could not restore it" % (-left, at))
    return app, main


def end_with(desktop, signal_number, what):
    desktop.program.send_signal(signal_number)
    try:
        status = desktop.program.wait(15)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end on %s" % what)
    check(status == 0, "the program ended on %s with status %s" % (what, status))


def fires(desktop, app, message, timeout):
    notice = desktop.window(app, "Zpráva", timeout=timeout)
    memo = desktop.find(notice, "the message text", lambda a: a.getRoleName() == "text")
    wait_for("the message %r" % message, lambda: memo.queryText().getText(0, -1) == message, 5)
    return notice


def tavenor_apps(desktop):
    registry = desktop.atspi.Registry.getDesktop(0)
    return [registry.getChildAtIndex(i) for i in range(registry.childCount)
            if registry.getChildAtIndex(i) is not None and registry.getChildAtIndex(i).name == "tavenor"]


# The scenarios.

def answers_at_once(desktop, executable):
    for argument, pattern in (("--help", r"Použití: tavenor .*--version"), ("--version", r"Tavenor 1\.0\n")):
        started = time.monotonic()
        env = dict(desktop.env)
        env.pop("DISPLAY", None)  # no desktop is needed for these
        result = subprocess.run([executable, argument], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=10)
        took = time.monotonic() - started
        text = result.stdout.decode("utf-8")
        check(result.returncode == 0, "%s ends with status 0, not %d" % (argument, result.returncode))
        check(re.search(pattern, text, re.S), "%s prints its Czech text: %r" % (argument, text))
        print("%s: status 0 in %.2f s" % (argument, took))
    check(not tavenor_apps(desktop), "no copy was started by them")


def stored_on_sigterm(desktop, executable, shots):
    """SIGTERM with nothing open, with a box open, with the warning open: stored, restored, fired."""
    variants = ["nothing open", "the cancel question open", "the warning open"]
    for variant in variants:
        app, main = start_main(desktop, executable)
        message = "Budík %d" % (variants.index(variant) + 1)
        if variant == "the warning open":
            at = arm_clock_alarm(desktop, main, 26, message, lead_seconds=16)
        else:
            at = arm_clock_alarm(desktop, main, 20, message)
        desktop.gone(app, MAIN, timeout=5)
        forget_hive(desktop)
        if variant == "the cancel question open":
            desktop.tray_menu(["Down", "Down", "Return"])  # "Zrušit alarm"
            desktop.window(app, "Zrušení alarmu", timeout=10)
        elif variant == "the warning open":
            desktop.window(app, "Upozornění", timeout=15)
            shots.append(desktop.screenshot("Upozornění", "sigterm-warning.png"))
        end_with(desktop, signal.SIGTERM, "SIGTERM with %s" % variant)
        check(stored_armed(desktop), "SIGTERM with %s stored the armed alarm:\n%s" % (variant, hive_text(desktop)))
        check(message in hive_text(desktop), "with its message")

        app, main = start_restoring(desktop, executable, at)
        notice = fires(desktop, app, message, timeout=40)
        print("SIGTERM with %s: stored, restored and fired" % variant)
        desktop.press(desktop.by_name(notice, "OK", "push button"))
        end_with(desktop, signal.SIGTERM, "SIGTERM with nothing armed")
        check(not stored_armed(desktop), "the fired alarm is stored as not armed")


def killed_after_arming_and_cancelling(desktop, executable):
    """A crash right after arming keeps the alarm; one right after cancelling does not bring it
    back: the saved alarm follows every change of the alarm, not only the close."""
    app, main = start_main(desktop, executable)
    at = arm_clock_alarm(desktop, main, 20, "Po pádu")
    desktop.gone(app, MAIN, timeout=5)
    desktop.program.kill()
    desktop.program.wait(10)
    app, main = start_restoring(desktop, executable, at)
    notice = fires(desktop, app, "Po pádu", timeout=40)
    print("SIGKILL right after arming: the alarm was restored and fired")
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    end_with(desktop, signal.SIGTERM, "SIGTERM")

    app, main = start_main(desktop, executable)
    # Far enough ahead that it cannot fire before the cancel's question is answered.
    at = arm_clock_alarm(desktop, main, 30, "Zrušený")
    desktop.gone(app, MAIN, timeout=5)
    desktop.tray_menu(["Down", "Down", "Return"])  # "Zrušit alarm"
    question = desktop.window(app, "Zrušení alarmu", timeout=10)
    desktop.press(desktop.by_name(question, "Ano", "push button"))
    done = desktop.find(app, "the cancel notice",
                        lambda a: a.getRoleName() == "label" and a.name == "Alarm byl zrušen.", 10)
    check(done is not None, "the alarm was cancelled")
    desktop.program.kill()
    desktop.program.wait(10)
    check(not stored_armed(desktop), "the cancel was stored at once:\n%s" % hive_text(desktop))
    app, main = start_main(desktop, executable)
    # Watched until its instant has passed: a restored alarm would have fired by then.
    time.sleep(max(0, desktop.clock.seconds_until(at)) + 3)
    check(not any(app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == "Zpráva"
                  and desktop.showing(app.getChildAtIndex(i)) for i in range(app.childCount)),
          "the cancelled alarm did not come back")
    end_with(desktop, signal.SIGTERM, "SIGTERM")
    print("SIGKILL right after cancelling: the alarm stayed cancelled")


class SessionManager:
    """The tests' X session manager (xsmp_manager), a process of the desktop's: it says its
    address, then, line by line, what its clients did; `stdin` takes its commands (save,
    shutdown, die, quit)."""

    def __init__(self, desktop, manager):
        self.process = subprocess.Popen([manager], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        bufsize=1, env=desktop.env, start_new_session=True)
        desktop.processes.append(self.process)
        self.stdin = self.process.stdin
        self.address = self.said("SESSION_MANAGER=").split("=", 1)[1]

    def said(self, wanted, timeout=15):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.process.stdout.readline()
            if not line:
                raise AssertionError("the session manager ended")
            if line.strip() == wanted or line.startswith(wanted):
                return line.strip()
        raise AssertionError("the session manager did not say %r" % wanted)

    def wait(self, timeout):
        return self.process.wait(timeout)

    def log_out(self, desktop):
        """The end of the session, as a desktop's logout makes it: the save, then "die", which the
        program must obey by ending with status 0; then the manager itself ends."""
        self.stdin.write("shutdown\n")
        check(self.said("saved") == "saved 1", "the logout's save succeeded")
        self.stdin.write("die\n")
        try:
            status = desktop.program.wait(15)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end when the session manager said die")
        check(status == 0, "the program ended with status %s" % status)
        self.stdin.write("quit\n")
        self.wait(5)


def stored_by_the_session_manager(desktop, executable, manager):
    sm = SessionManager(desktop, manager)
    said, address = sm.said, sm.address
    app, main = start_main(desktop, executable, {"SESSION_MANAGER": address})
    said("registered")
    arm_clock_alarm(desktop, main, 120, "Relace")
    desktop.gone(app, MAIN, timeout=5)
    forget_hive(desktop)

    sm.stdin.write("save\n")
    check(said("saved") == "saved 1", "the checkpoint succeeded")
    wait_for("the alarm stored by the save request", lambda: stored_armed(desktop), 5)
    check(desktop.program.poll() is None, "a checkpoint leaves the program running")
    print("session manager: a save request stored the alarm and the program runs on")

    forget_hive(desktop)
    sm.log_out(desktop)
    check(stored_armed(desktop), "the logout stored the alarm:\n%s" % hive_text(desktop))
    print("session manager: logout stored the alarm and ended the program")


def one_copy(desktop, executable, shots):
    app, main = start_main(desktop, executable)
    # Far enough ahead that the restart, the About box, the tray and the second start are over
    # before it comes, also on a busy machine.
    arm_clock_alarm(desktop, main, 45, "Jednou")
    desktop.gone(app, MAIN, timeout=5)
    end_with(desktop, signal.SIGTERM, "SIGTERM")  # leaves a saved alarm
    saved = hive_text(desktop)

    app, main = start_main(desktop, executable)  # restores it
    desktop.press(desktop.by_name(main, "O aplikaci", "push button"))
    desktop.window(app, "O aplikaci")
    desktop.press(desktop.by_name(desktop.window(app, "O aplikaci"), "Zavřít", "push button"))
    desktop.tray_menu(["Down", "Return"])  # "Minimalizovat": into the tray
    desktop.gone(app, MAIN, timeout=5)

    env = dict(desktop.env)
    env.update({"QT_QPA_PLATFORM": "xcb"})
    started = time.monotonic()
    second = subprocess.run([executable], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=20)
    check(second.returncode == 0, "the second start ends with status 0, not %d: %s"
          % (second.returncode, second.stderr.decode("utf-8", "replace")))
    print("second start: status 0 after %.2f s" % (time.monotonic() - started))
    wait_for("the first copy's window back in front", lambda: desktop.showing(main), 10)
    shots.append(desktop.screenshot(MAIN, "second-start.png"))
    check(hive_text(desktop) == saved, "the second start stored nothing")
    check(len(tavenor_apps(desktop)) == 1, "one copy runs")

    notice = fires(desktop, app, "Jednou", timeout=70)
    time.sleep(2)
    notices = [app.getChildAtIndex(i) for i in range(app.childCount)
               if app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == "Zpráva"
               and desktop.showing(app.getChildAtIndex(i))]
    check(len(notices) == 1 and len(tavenor_apps(desktop)) == 1, "the saved alarm fired once, in one copy")
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    end_with(desktop, signal.SIGTERM, "SIGTERM")
    print("second start: the first copy came to the front, the saved alarm fired once")


# The X display as a window manager and a taskbar see it.

ICONIC, NORMAL = 3, 1


def wm_state(desktop, title):
    from Xlib import display as xdisplay
    window_id = desktop.x_window(title, 10, viewable=False)
    connection = xdisplay.Display(desktop.env["DISPLAY"])
    try:
        window = connection.create_resource_object("window", window_id)
        atom = connection.intern_atom("WM_STATE")
        prop = window.get_full_property(atom, atom)
        return prop.value[0] if prop else None
    finally:
        connection.close()


def activate_from_taskbar(desktop, title):
    """What a taskbar button does: asks the window manager to activate the window."""
    from Xlib import X, protocol
    window_id = desktop.x_window(title, 10, viewable=False)
    with x_requests(desktop.env["DISPLAY"]) as connection:
        window = connection.create_resource_object("window", window_id)
        event = protocol.event.ClientMessage(window=window, client_type=connection.intern_atom("_NET_ACTIVE_WINDOW"),
                                             data=(32, [2, X.CurrentTime, 0, 0, 0]))
        connection.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)


def stop_tray(desktop):
    for process in desktop.processes:
        if process.args[0] == "trayer" and process.poll() is None:
            process.terminate()
            process.wait(5)


def window_manager_running(desktop):
    """Whether a window manager has taken the screen: it owns the screen's WM_S selection (ICCCM)."""
    from desktop import open_display
    connection = open_display(desktop.env["DISPLAY"])
    try:
        selection = connection.intern_atom("WM_S%d" % connection.get_default_screen())
        return connection.get_selection_owner(selection) != 0
    finally:
        connection.close()


def no_tray(desktop, executable, shots):
    """The tray host ends and a window manager takes its place, so that a window can be
    minimized and restored; later the tray host comes back."""
    stop_tray(desktop)
    window_manager = desktop._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the window manager to manage the screen", lambda: window_manager_running(desktop), 15)
    try:
        app, main = start_main(desktop, executable)
        arm_clock_alarm(desktop, main, 3600, "Bez lišty")
        wait_for("the window minimized to the taskbar", lambda: wm_state(desktop, MAIN) == ICONIC, 10,
                 describe=lambda: "WM_STATE is %s" % wm_state(desktop, MAIN))
        check(desktop.program.poll() is None, "the program runs on")
        print("no tray: arming minimized the window to the taskbar")

        # A window manager may let a request pass that came too soon after its last change: the
        # taskbar's click is made again, as a user would click again.
        for attempt in range(3):
            activate_from_taskbar(desktop, MAIN)
            try:
                wait_for("the window restored", lambda: wm_state(desktop, MAIN) == NORMAL and desktop.showing(main),
                         4, describe=lambda: "WM_STATE %s, showing %s" % (wm_state(desktop, MAIN), desktop.showing(main)))
                break
            except AssertionError:
                if attempt == 2:
                    raise
        shots.append(desktop.screenshot(MAIN, "no-tray-restored.png"))
        print("no tray: the taskbar brought it back")

        # The tray's panel is looked for among the top windows, where no window manager's frames are.
        window_manager.terminate()
        window_manager.wait(5)
        desktop.virtual._start_tray()
        wait_for("the program's icon in the tray that came", desktop.tray_icon_shown, 15)
        desktop.tray_menu(["Down", "Return"])  # the icon is there: "Minimalizovat" hides into it
        wait_for("the window hidden into the tray that came", lambda: not desktop.showing(main), 10)
        print("no tray: a tray started later got the icon, and the window hides into it")
        end_with(desktop, signal.SIGTERM, "SIGTERM")
    finally:
        if window_manager.poll() is None:
            window_manager.terminate()
            window_manager.wait(5)


def on_wayland(desktop, executable, shots):
    socket = "tavenor-%d" % os.getpid()
    weston_log = os.path.join(desktop.root, "weston.log")
    env = dict(desktop.env)
    env.pop("DISPLAY", None)
    with open(weston_log, "wb") as log:
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                                   "--width=1024", "--height=768"],
                                  env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
    desktop.processes.append(weston)
    wait_for("weston's socket", lambda: os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], socket))
             or weston.poll() is not None, 15)
    check(weston.poll() is None, "weston runs; see its log:\n" + open(weston_log).read())
    try:
        app, main = start_main(desktop, executable, {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": socket,
                                                      "DISPLAY": ""})
        clock = desktop.by_pattern(main, r"\d{1,2}:\d{2}:\d{2}")
        first = clock.name
        wait_for("the clock to tick on Wayland", lambda: clock.name != first, 5)
        print("wayland: the main window shows and its clock ticks (%s)" % clock.name)
        end_with(desktop, signal.SIGTERM, "SIGTERM")
    finally:
        weston.terminate()
        weston.wait(5)


def scenario(desktop, executable, manager):
    shots = []
    answers_at_once(desktop, executable)
    stored_on_sigterm(desktop, executable, shots)
    killed_after_arming_and_cancelling(desktop, executable)
    stored_by_the_session_manager(desktop, executable, manager)
    one_copy(desktop, executable, shots)
    no_tray(desktop, executable, shots)
    on_wayland(desktop, executable, shots)
    return shots


if __name__ == "__main__":
    # A Tuesday morning in March: its alarm clocks never reach midnight or a daylight-saving
    # change, whatever day the test runs on.
    sys.exit(run_scenario(__doc__, scenario, helpers=1, clock="2027-03-16 10:00:00"))

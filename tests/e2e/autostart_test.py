#!/usr/bin/python3
"""The start at login while a budík is saved, end to end with the real program:

- the autostart entry is one that GLib reads back (Gio.DesktopAppInfo, which gnome-session and
  Xfce use) to the program's own path, desktop-file-validate finds no fault in it, its Exec starts
  the program in the tray (--v-liste), and its StartupWMClass is the class of the program's window;
- started as the entry says, the program comes up in the tray: no window is shown, the saved
  budík is armed, and the tray menu offers "Zrušit alarm";
- the user turning the entry off (Hidden=true, as Xfce's settings write it) is kept: a cancel does
  not delete it, a new arming does not turn it on again, and --stav says the budík will not come
  back after a reboot;
- a program whose path holds a "%" or a tab writes no entry (no desktop would run it), says so on
  standard error, and --stav says so too;
- a budík whose time passes while the program is not running is not run late: the next start
  tells of it in a desktop notice.

    /usr/bin/python3 tests/e2e/autostart_test.py <tavenor executable> <output folder>

The programs run on a clock of their own (a Tuesday morning): the budíky never cross midnight.
Exit status 0 on success, 77 when the accessibility layer, faketime or GLib's Python binding is
missing here, 1 on a failure.
"""

import datetime
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Skip, program_copy, run_scenario, wait_for  # noqa: E402
from shell_test import NotificationService  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
ENTRY_NAME = "cz.orvelin.Tavenor.desktop"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def entry_path(desktop):
    return os.path.join(desktop.config_home, "autostart", ENTRY_NAME)


def entry_text(desktop):
    try:
        with open(entry_path(desktop), encoding="utf-8") as entry:
            return entry.read()
    except FileNotFoundError:
        return None


def glib_argv(path):
    """The argument vector GLib makes of the entry, or None where GLib refuses the entry."""
    try:
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
    except (ImportError, ValueError):
        raise Skip("GLib's Python binding (python3-gi) is missing")
    info = Gio.DesktopAppInfo.new_from_filename(path)
    if info is None:
        return None
    ok, argv = GLib.shell_parse_argv(info.get_commandline())
    return argv if ok else None


def client(desktop, executable, *arguments):
    env = desktop.clock.environment(dict(desktop.env))
    return subprocess.run([executable, *arguments], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=30)


def tavenor_app(desktop):
    registry = desktop.atspi.Registry.getDesktop(0)

    def found():
        check(desktop.program.poll() is None, "the program ended with status %s" % desktop.program.returncode)
        for index in range(registry.childCount):
            child = registry.getChildAtIndex(index)
            try:
                if child is not None and child.name == "tavenor" and child.get_process_id() == desktop.program.pid:
                    return child
            except Exception:
                continue
        return None

    return wait_for("the program on the accessibility bus", found, 30)


def end(desktop):
    desktop.program.send_signal(signal.SIGTERM)
    check(desktop.program.wait(15) == 0, "the program ends on SIGTERM with 0")


def window_class(desktop):
    from desktop import open_display
    connection = open_display(desktop.env["DISPLAY"])
    try:
        window = connection.create_resource_object("window", desktop.x_window(MAIN))
        return window.get_wm_class()
    finally:
        connection.close()


def the_entry_and_the_quiet_start(desktop, executable):
    desktop.run_program(executable)
    app = tavenor_app(desktop)
    desktop.window(app, MAIN, timeout=30)
    wm_class = window_class(desktop)
    armed = client(desktop, executable, "--budik", "12:00", "--zprava", "Po přihlášení")
    check(armed.returncode == 0, "arming: %s %s" % (armed.stdout, armed.stderr))
    text = wait_for("the autostart entry", lambda: entry_text(desktop), 10)
    print("the autostart entry:\n" + text)

    argv = glib_argv(entry_path(desktop))
    check(argv == [executable, "--v-liste"], "GLib reads the entry back to the program in the tray: %r" % (argv,))
    if shutil.which("desktop-file-validate"):
        validated = subprocess.run(["desktop-file-validate", entry_path(desktop)], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        check(validated.returncode == 0 and "error" not in validated.stdout,
              "desktop-file-validate finds no fault: %s" % validated.stdout)
    startup_class = next(line for line in text.splitlines() if line.startswith("StartupWMClass="))[len("StartupWMClass="):]
    check(wm_class is not None and startup_class == wm_class[1],
          "StartupWMClass %r is the window's class %r" % (startup_class, wm_class))
    print("GLib's argv %r, the window's class %r" % (argv, wm_class))

    # The next login: the desktop starts what the entry says.
    end(desktop)
    env = desktop.clock.environment(dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                                         QT_ACCESSIBILITY="1"))
    log = open(os.path.join(desktop.screenshot_folder, "program.log"), "ab")
    desktop.program = desktop.virtual.spawn(argv, env=env, stdout=log, stderr=subprocess.STDOUT)
    app = tavenor_app(desktop)
    status = wait_for("the saved budík restored", lambda: (lambda s: s if s.returncode == 0 else None)(
        client(desktop, executable, "--stav")), 15)
    check("Po přihlášení" in status.stdout, "the restored budík is the saved one: %r" % status.stdout)
    # The window is never shown: it came up minimized and went into the tray.
    for _ in range(10):
        check(not any(app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == MAIN
                      and desktop.showing(app.getChildAtIndex(i)) for i in range(app.childCount)),
              "the start at login shows no window")
        time.sleep(0.2)
    desktop.open_tray_menu()

    def menu():
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None and child.getRoleName() in ("popup menu", "menu") and child.childCount:
                return child
        return None

    names = [item.name for item in (lambda m: [m.getChildAtIndex(i) for i in range(m.childCount)])(
        wait_for("the tray menu", menu, 10)) if item.getRoleName() == "menu item"]
    check(names[:2] == ["Obnovit", "Zrušit alarm"], "the tray offers the window and the cancel: %r" % names)
    desktop.atspi.Registry.generateKeyboardEvent(0xFF1B, None, desktop.atspi.KEY_SYM)  # Escape
    wait_for("the tray menu to close", lambda: not desktop.popup_open(), 5)
    print("started as the entry says: no window, the budík armed, the tray menu %r" % names[:2])
    return app


def the_users_choice_stays(desktop, executable):
    # Xfce's "Automatické spuštění aplikací" unticks the entry.
    with open(entry_path(desktop), "a", encoding="utf-8") as entry:
        entry.write("Hidden=true\n")
    turned_off = entry_text(desktop)
    status = client(desktop, executable, "--stav")
    print("--stav with the entry turned off:\n" + status.stdout)
    check("Po restartu: alarm se neobnoví, protože automatické spuštění Tavenoru po přihlášení je vypnuté (%s)"
          % entry_path(desktop) in status.stdout, "--stav says the budík will not come back: %r" % status.stdout)
    check(client(desktop, executable, "--zrusit").returncode == 0, "cancelled")
    check(entry_text(desktop) == turned_off, "a cancel keeps the entry the user turned off")
    check(client(desktop, executable, "--budik", "12:30").returncode == 0, "armed again")
    time.sleep(0.5)
    check(entry_text(desktop) == turned_off, "a new arming does not turn it on again: %r" % entry_text(desktop))
    print("the user's Hidden=true stays through a cancel and a new arming")
    end(desktop)
    os.remove(entry_path(desktop))


def paths_no_desktop_reads(desktop, executable):
    for folder, what in (("100%", "a percent sign"), ("tab\there", "a tab")):
        copy = program_copy(executable, os.path.join(desktop.root, "odd", folder))
        with open(os.path.join(os.path.dirname(copy), "Color.dat"), "w") as colour:
            colour.write("0")
        desktop.run_program(copy)
        tavenor_app(desktop)
        armed = client(desktop, copy, "--budik", "12:00")
        check(armed.returncode == 0, "arming from a path with %s: %s %s" % (what, armed.stdout, armed.stderr))
        status = client(desktop, copy, "--stav")
        time.sleep(0.5)
        check(entry_text(desktop) is None, "no entry for a path with %s: %r" % (what, entry_text(desktop)))
        check("Po restartu: alarm se neobnoví, protože cestu k programu nelze zapsat" in status.stdout,
              "--stav says why: %r" % status.stdout)
        end(desktop)
        with open(os.path.join(desktop.screenshot_folder, "program.log"), encoding="utf-8", errors="replace") as log:
            said = log.read()
        check("alarm se po restartu počítače neobnoví: cestu k programu nelze zapsat" in said,
              "standard error says it: %r" % said[-2000:])
        print("a path with %s: no entry, said on standard error and in --stav" % what)


def a_missed_budik_is_told(desktop, executable):
    service = NotificationService(desktop)
    desktop.run_program(executable)
    tavenor_app(desktop)
    due = desktop.clock.now() + datetime.timedelta(seconds=8)
    armed = client(desktop, executable, "--budik", due.strftime("%H:%M:%S"), "--zprava", "Zalít květiny")
    check(armed.returncode == 0, "arming: %s %s" % (armed.stdout, armed.stderr))
    # The program is killed before its time, and its time passes.
    desktop.program.kill()
    desktop.program.wait(10)
    wait_for("the budík's time to pass", lambda: desktop.clock.now() > due + datetime.timedelta(seconds=1), 20)
    desktop.run_program(executable)
    tavenor_app(desktop)
    told = wait_for("the notice of the missed budík", lambda: [args for args in service.calls("Notify")
                                                               if str(args[3]) == "Zmeškaný alarm"], 15)
    body = str(told[0][4])
    expected = ("Alarm na %d.%d.%d %d:%02d:%02d (Upozornění) byl zmeškán, protože Tavenor v tu dobu neběžel. "
                "Zpráva: Zalít květiny" % (due.day, due.month, due.year, due.hour, due.minute, due.second))
    check(body == expected.replace(":00 (", " (") if due.second == 0 else body == expected,
          "the notice says what was missed: %r" % body)
    check(client(desktop, executable, "--stav").returncode == 1, "nothing is armed: the budík did not run late")
    print("a budík missed while the program was not running: %r" % body)
    end(desktop)


def scenario(desktop, executable):
    a_missed_budik_is_told(desktop, executable)
    the_entry_and_the_quiet_start(desktop, executable)
    the_users_choice_stays(desktop, executable)
    paths_no_desktop_reads(desktop, executable)
    return []


if __name__ == "__main__":
    sys.exit(run_scenario(__doc__, scenario, clock="2027-03-16 10:00:00"))

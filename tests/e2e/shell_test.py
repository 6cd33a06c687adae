#!/usr/bin/python3
"""The real Tavenor program with the desktop shell's services on its session bus.

Notifications: a notification service (python3-dbusmock's notification_daemon template) runs on
the desktop's session bus. A kitchen timer is armed with a warning; when the warning dialog opens,
the program has sent one Notify call: summary "Tavenor", the dialog's sentence as its body,
urgency critical, never expiring, the action "Zobrazit". The service then reports the user's
click on "Zobrazit" (ActionInvoked) while the keyboard focus is elsewhere, and the dialog takes
the focus. "OK" closes the dialog, and the program takes the notice back (CloseNotification).

    /usr/bin/python3 tests/e2e/shell_test.py <tavenor executable> <output folder>

Nothing here depends on the day it runs: the alarm is a kitchen timer of a few seconds.
Exit status 0 on success, 77 when the accessibility layer cannot start here, 1 on a failure.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for  # noqa: E402
from program_test import pick, set_checked  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
MOCK = "org.freedesktop.DBus.Mock"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class NotificationService:
    """python3-dbusmock's notification service on the desktop's session bus, with
    CloseNotification taking the id as the specification types it (UINT32)."""

    def __init__(self, desktop):
        import dbus
        self.dbus = dbus
        self.log = open(os.path.join(desktop.screenshot_folder, "notifications.log"), "wb")
        self.process = desktop._spawn(["/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"],
                                      env=desktop.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = dbus.bus.BusConnection(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        wait_for("the notification service on the session bus", lambda: self.bus.name_has_owner(NOTIFICATIONS), 15)
        self.mock = dbus.Interface(self.bus.get_object(NOTIFICATIONS, NOTIFICATIONS_PATH), MOCK)
        self.mock.AddMethod(NOTIFICATIONS, "CloseNotification", "u", "",
                            'self.EmitSignal("", "NotificationClosed", "uu", [args[0], 3])')

    def calls(self, method):
        return [args for _, args in self.mock.GetMethodCalls(method)]

    def emit(self, signal, signature, args):
        self.mock.EmitSignal(NOTIFICATIONS, signal, signature, args)


def describe_notify(args):
    app, replaces, icon, summary, body, actions, hints, timeout = args
    return ("Notify(app_name=%r, replaces_id=%d, app_icon=%r, summary=%r, body=%r, actions=%r, hints={%s}, "
            "expire_timeout=%d)" % (str(app), int(replaces), str(icon), str(summary), str(body),
                                    [str(a) for a in actions],
                                    ", ".join("%s: %r" % (str(k), int(v) if k == "urgency" else str(v))
                                              for k, v in sorted(hints.items())), int(timeout)))


def arm_timer_with_warning(desktop, main, seconds, lead_seconds):
    mode = desktop.by_name(main, "Kdy", "combo box")
    pick(desktop, mode, "Za určitou dobu (minutka)", "Down", desktop.by_name(main, "rok alarmu", "text"))
    desktop.type_into(desktop.by_name(main, "hodiny času alarmu", "text"), "0")
    desktop.type_into(desktop.by_name(main, "minuty času alarmu", "text"), "0")
    desktop.type_into(desktop.by_name(main, "vteřiny času alarmu", "text"), str(seconds))
    set_checked(desktop, desktop.by_name(main, "Upozornit ", "check box"), True)
    lead = desktop.by_name(main, "jak dlouho před alarmem se má zobrazit upozornění", "text")
    pick(desktop, desktop.by_name(main, "jednotka upozornění", "combo box"), "sekund", "Up", lead)
    desktop.type_into(lead, str(lead_seconds))
    desktop.press(desktop.by_name(main, "Aktivovat", "push button"))


class FullScreenWindow:
    """A window over the whole screen, as a full-screen video or game is, raised above all."""

    def __init__(self, desktop):
        from Xlib import X
        from desktop import open_display
        self.connection = open_display(desktop.env["DISPLAY"])
        screen = self.connection.screen()
        self.window = screen.root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0,
                                                screen.root_depth, X.InputOutput, X.CopyFromParent,
                                                background_pixel=screen.black_pixel)
        self.window.set_wm_name("Film")
        self.window.map()
        self.window.configure(stack_mode=X.Above)
        self.connection.sync()

    def above(self, window_id):
        """Whether this window is above the top-level window `window_id`."""
        children = [child.id for child in self.connection.screen().root.query_tree().children]
        return children.index(self.window.id) > children.index(window_id)

    def close(self):
        self.window.destroy()
        self.connection.sync()
        self.connection.close()


def notification_scenario(desktop, executable):
    service = NotificationService(desktop)
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    check(service.calls("Notify") == [], "no notice before any warning")

    arm_timer_with_warning(desktop, main, 40, 35)
    warning = desktop.window(app, "Upozornění", timeout=15)
    notify = wait_for("the notice's Notify call", lambda: service.calls("Notify"), 10)
    check(len(notify) == 1, "one notice for one warning, not %d" % len(notify))
    print("when the warning opened: " + describe_notify(notify[0]))
    app_name, replaces, icon, summary, body, actions, hints, timeout = notify[0]
    check(summary == "Tavenor", "the summary is the program's name: %r" % summary)
    check(body == "Upozornění: za 0:00:35 vyprší čas alarmu", "the body is the dialog's sentence: %r" % body)
    check(list(actions) == ["default", "Zobrazit", "show", "Zobrazit"], "the action is Zobrazit: %r" % list(actions))
    check(int(hints.get("urgency", -1)) == 2, "the urgency is critical: %r" % dict(hints))
    check(str(hints.get("desktop-entry")) == "cz.orvelin.Tavenor", "the desktop entry is named: %r" % dict(hints))
    check(int(timeout) == 0, "a critical notice does not expire: %d" % int(timeout))
    check(int(replaces) == 0, "a new notice replaces none")
    notice_id = 1  # the mock numbers notices from 1

    # A full-screen window covers the dialog; the user clicks "Zobrazit" on the notice.
    dialog_window = desktop.x_window("Upozornění")
    film = FullScreenWindow(desktop)
    try:
        wait_for("the full-screen window over the dialog", lambda: film.above(dialog_window), 5)
        service.emit("ActionInvoked", "us", [notice_id, "show"])
        wait_for("the warning dialog in front of the full-screen window after Zobrazit",
                 lambda: not film.above(dialog_window), 10, describe=desktop.describe)
    finally:
        film.close()
    print("Zobrazit: the warning dialog came in front of a full-screen window")
    check(service.calls("CloseNotification") == [], "the notice stays while the dialog is open")

    desktop.press(desktop.by_name(warning, "OK", "push button"))
    desktop.gone(app, "Upozornění")
    closes = wait_for("the notice taken back", lambda: service.calls("CloseNotification"), 10)
    print("when the warning closed: CloseNotification(%d)" % int(closes[0][0]))
    check([int(c[0]) for c in closes] == [notice_id], "the program closes its own notice once: %r" % closes)
    check(len(service.calls("Notify")) == 1, "and sends no other")
    desktop.program.terminate()
    desktop.program.wait(10)
    return []


def scenario(desktop, executable):
    return notification_scenario(desktop, executable)


def main():
    return run_scenario(__doc__, scenario)


if __name__ == "__main__":
    sys.exit(main())

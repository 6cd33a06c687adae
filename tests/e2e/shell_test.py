#!/usr/bin/python3
"""The real Tavenor program with the desktop shell's services on its session bus.

The StatusNotifierItem tray: a small watcher and host (tests/e2e/sni_host.py) stands for a
panel that shows tray icons through StatusNotifierItem (KDE Plasma, GNOME's AppIndicator
extension) rather than XEmbed. It starts after the program, as an extension turned on later does,
and the icon registers with it within 2 s, and again when it restarts. The item and its tooltip are
titled "Tavenor"; the tooltip's text names the program and, once a kitchen timer is armed, follows
the countdown, which is also the label beside the icon (empty while nothing is armed); its menu
(com.canonical.dbusmenu) holds the tray menu's items in order. Choosing "Obnovit", "Zrušit alarm" and "Konec" through the menu
does what the tray menu does: the window comes back, the alarm is cancelled after the question,
and the program stores its state and ends.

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
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for, wait_for_answer  # noqa: E402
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
    CloseNotification taking the id as the notification protocol types it (UINT32)."""

    def __init__(self, desktop):
        import dbus
        self.dbus = dbus
        self.bus = desktop.start_mock("notification_daemon")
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


def arm_timer_with_warning(desktop, main, seconds, lead_seconds=None):
    mode = desktop.by_name(main, "Kdy", "combo box")
    pick(desktop, mode, "Za určitou dobu (minutka)", "Down", desktop.by_name(main, "rok alarmu", "text"))
    desktop.type_into(desktop.by_name(main, "hodiny času alarmu", "text"), "0")
    desktop.type_into(desktop.by_name(main, "minuty času alarmu", "text"), str(seconds // 60))
    desktop.type_into(desktop.by_name(main, "vteřiny času alarmu", "text"), str(seconds % 60))
    set_checked(desktop, desktop.by_name(main, "Upozornit ", "check box"), lead_seconds is not None)
    if lead_seconds is not None:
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
    check(list(actions) == ["default", "Zobrazit", "show", "Zobrazit", "second", "Odložit o 5 minut"],
          "the actions are Zobrazit and the postpone: %r" % list(actions))
    check(int(hints.get("urgency", -1)) == 2, "the urgency is critical: %r" % dict(hints))
    check(bool(hints.get("resident", False)), "the notice stays after its action: %r" % dict(hints))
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
    return service


class TrayItem:
    """The program's StatusNotifierItem as the host sees it, and its dbusmenu."""

    ITEM = "org.kde.StatusNotifierItem"
    MENU = "com.canonical.dbusmenu"

    def __init__(self, bus, registered):
        import dbus
        self.dbus = dbus
        service, _, path = registered.partition("/")
        self.service, self.path = service, "/" + path if path else "/StatusNotifierItem"
        self.bus = bus
        self.item = bus.get_object(self.service, self.path)

    def prop(self, name):
        return self.item.Get(self.ITEM, name, dbus_interface=self.dbus.PROPERTIES_IFACE)

    def tooltip(self):
        """The tooltip's text, under its title."""
        icon, pixmaps, title, text = self.prop("ToolTip")
        return str(text)

    def tooltip_title(self):
        icon, pixmaps, title, text = self.prop("ToolTip")
        return str(title)

    def label(self):
        """The label beside the icon, where a panel shows one (GNOME's AppIndicator extension)."""
        return str(self.prop("XAyatanaLabel"))

    def menu_items(self, about_to_show=True):
        """The menu's items in order: (id, label, visible, separator); read as a panel reads them
        before it opens the menu (AboutToShow first), or, with about_to_show False, as the layout
        stands."""
        menu = self.bus.get_object(self.service, self.prop("Menu"))
        if about_to_show:
            menu.AboutToShow(0, dbus_interface=self.MENU)
        _, (root_id, root_props, children) = menu.GetLayout(0, -1, [], dbus_interface=self.MENU)
        items = []
        for child in children:
            item_id, props, _ = child
            items.append((int(item_id), str(props.get("label", "")).replace("_", ""),
                          bool(props.get("visible", True)), str(props.get("type", "")) == "separator"))
        return items

    def shown_labels(self, about_to_show=True):
        return [("-" if separator else label) for _, label, visible, separator in self.menu_items(about_to_show)
                if visible]

    def needs_update_before_showing(self):
        menu = self.bus.get_object(self.service, self.prop("Menu"))
        return bool(menu.AboutToShow(0, dbus_interface=self.MENU))

    def choose(self, label):
        menu = self.bus.get_object(self.service, self.prop("Menu"))
        for item_id, item_label, visible, _ in self.menu_items():
            if item_label == label and visible:
                menu.Event(item_id, "clicked", self.dbus.Int32(0, variant_level=1), self.dbus.UInt32(0),
                           dbus_interface=self.MENU)
                return
        raise AssertionError("the tray menu has no item %r: %r" % (label, self.menu_items()))


TRAY_MENU = ["Minimalizovat", "-", "Vypnout počítač", "Restartovat počítač", "Odhlásit uživatele",
             "Aktivovat úsporný režim", "Hybernace", "-", "O aplikaci...", "Konec"]


class SniHost:
    """The tests' StatusNotifierItem watcher and host (sni_host.py), as a panel that can start
    and end while the program runs."""

    def __init__(self, desktop, bus):
        import dbus
        self.dbus, self.desktop, self.bus = dbus, desktop, bus
        self.process = None

    def start(self):
        log = open(os.path.join(self.desktop.screenshot_folder, "sni_host.log"), "ab")
        self.started = time.monotonic()
        self.process = self.desktop._spawn(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                             "sni_host.py")],
                                           env=self.desktop.env, stdout=log, stderr=subprocess.STDOUT)
        wait_for("the StatusNotifierItem watcher", lambda: self.watching(), 15)

    def watching(self):
        try:
            return self.bus.name_has_owner("org.kde.StatusNotifierWatcher") and self.registered() is not None
        except self.dbus.DBusException:
            return False

    def registered(self):
        watcher = self.bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        return list(watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                                dbus_interface=self.dbus.PROPERTIES_IFACE))

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        wait_for("the watcher gone", lambda: not self.bus.name_has_owner("org.kde.StatusNotifierWatcher"), 10)


def status_notifier_scenario(desktop, executable):
    import dbus
    bus = dbus.bus.BusConnection(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
    host = SniHost(desktop, bus)

    hive = os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg")
    if os.path.exists(hive):
        os.remove(hive)  # stored by the end of the run before
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)

    # The panel starts after the program, as when a user turns on GNOME's AppIndicator extension.
    host.start()
    items = wait_for("the program's icon registered with a watcher that came later", host.registered, 2)
    print("a watcher started after the program: the icon registered %.2f s after the watcher's start"
          % (time.monotonic() - host.started))
    check(len(items) == 1, "one icon, not %r" % items)
    tray = TrayItem(bus, str(items[0]))
    icon_name, pixmaps = str(tray.prop("IconName")), tray.prop("IconPixmap")
    check(icon_name or len(pixmaps) > 0, "the icon has a picture (a name or pixels)")
    print("registered: %s, status %s, icon %s" % (items[0], tray.prop("Status"),
                                                  icon_name or "%d pixmaps, %dx%d" % (len(pixmaps), pixmaps[0][0], pixmaps[0][1])))
    check(str(tray.prop("Title")) == "Tavenor" and tray.tooltip_title() == "Tavenor",
          "the item and its tooltip are titled Tavenor: %r, %r" % (tray.prop("Title"), tray.tooltip_title()))
    wait_for("the tooltip to name the program", lambda: tray.tooltip() == "Tavenor 1.0 CZ", 5,
             describe=lambda: "it reads %r" % tray.tooltip())
    check(tray.label() == "", "no label beside the icon while nothing is armed: %r" % tray.label())
    check(tray.shown_labels() == TRAY_MENU, "the menu holds the tray items in order: %r" % tray.shown_labels())
    # "Zrušit alarm" is hidden with no alarm armed: in the menu, but not visible.
    print("menu: %s" % " | ".join(tray.shown_labels()))

    # The panel restarts: the icon comes back.
    host.stop()
    host.start()
    items = wait_for("the icon registered again after the panel restarted", host.registered, 2)
    print("the panel restarted: the icon registered again %.2f s after the watcher's start"
          % (time.monotonic() - host.started))
    tray = TrayItem(bus, str(items[0]))
    registered = host.registered

    # A kitchen timer of ten minutes: the tooltip counts it down.
    arm_timer_with_warning(desktop, main, 600)
    desktop.gone(app, MAIN, timeout=5)
    first = wait_for("the tooltip to count down", lambda: tray.tooltip() if tray.tooltip() != "Tavenor 1.0 CZ" else None, 5)
    second = wait_for("the next second", lambda: tray.tooltip() if tray.tooltip() != first else None, 5)
    check(re.search(r"\d+:\d{2}:\d{2}", first) and re.search(r"\d+:\d{2}:\d{2}", second),
          "the tooltip shows the time left: %r, %r" % (first, second))
    print("tooltip: %r, then %r" % (first, second))
    label = wait_for("the countdown beside the icon", lambda: re.fullmatch(r"\d+:\d{2}:\d{2}", tray.label()), 5,
                     describe=lambda: "the label reads %r" % tray.label())
    print("label: %r" % label.group(0))
    # The layout is whole before the panel opens the menu: a panel that draws it at once (Xfce's)
    # shows every item the first time.
    armed_menu = tray.shown_labels(about_to_show=False)
    check(armed_menu[:2] == ["Obnovit", "Zrušit alarm"], "armed: Obnovit and Zrušit alarm lead the menu: %r" % armed_menu)
    check(not tray.needs_update_before_showing() and tray.shown_labels() == armed_menu,
          "opening the menu changes nothing in it: %r" % tray.shown_labels())

    tray.choose("Obnovit")
    wait_for("the main window back after Obnovit", lambda: desktop.showing(main), 10)
    wait_for("the first item to read Minimalizovat", lambda: tray.shown_labels()[0] == "Minimalizovat", 5)
    print("Obnovit: the main window is back")

    tray.choose("Zrušit alarm")
    question = desktop.window(app, "Zrušení alarmu", timeout=10)
    check("Opravdu chcete zrušit alarm?" in desktop.texts(question), "it asks first: %r" % desktop.texts(question))
    desktop.press(desktop.by_name(question, "Ano", "push button"))
    said = wait_for("the cancel said", lambda: [t for t in desktop.texts(desktop.window(app, "Zrušení alarmu"))
                                                if t == "Alarm byl zrušen."], 10)
    desktop.press(desktop.by_name(desktop.window(app, "Zrušení alarmu"), "OK", "push button"))
    desktop.gone(app, "Zrušení alarmu")
    wait_for("the tooltip to name the program again", lambda: tray.tooltip() == "Tavenor 1.0 CZ", 5)
    wait_for("no label once the alarm is cancelled", lambda: tray.label() == "", 5)
    check("Zrušit alarm" not in tray.shown_labels(), "the item goes with the alarm: %r" % tray.shown_labels())
    print("Zrušit alarm: asked, %r, the item is hidden again" % said[0])

    tray.choose("Konec")
    try:
        status = desktop.program.wait(20)
    except subprocess.TimeoutExpired:
        raise AssertionError("Konec in the StatusNotifierItem menu did not end the program")
    check(status == 0, "the program ended with status %d" % status)
    check(os.path.exists(hive), "Konec stored the alarm state in %s" % hive)
    wait_for("the icon to leave the watcher", lambda: registered() == [], 10)
    print("Konec: the program stored its state and ended; the icon is gone")
    return []


def xfce_notifyd_scenario(desktop, executable, service):
    """xfce4-notifyd draws a notice's default action as a button of its own: the notice then has
    one "Zobrazit" button, not two identical ones."""
    service.mock.AddMethod(NOTIFICATIONS, "GetServerInformation", "", "ssss",
                           'ret = ("Xfce Notify Daemon", "Xfce", "0.8.2", "1.2")')
    before = len(service.calls("Notify"))
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    wait_for("the program to ask the service who it is", lambda: service.calls("GetServerInformation"), 10)
    arm_timer_with_warning(desktop, main, 40, 35)
    desktop.window(app, "Upozornění", timeout=15)
    notify = wait_for("the notice's Notify call", lambda: service.calls("Notify")[before:], 10)
    actions = [str(a) for a in notify[0][5]]
    check(actions[:2] == ["default", "Zobrazit"] and actions.count("Zobrazit") == 1 and "show" not in actions,
          "one Zobrazit for xfce4-notifyd: %r" % actions)
    print("xfce4-notifyd: the notice's actions are %r" % actions)
    desktop.program.terminate()
    desktop.program.wait(10)


def scenario(desktop, executable):
    service = notification_scenario(desktop, executable)
    xfce_notifyd_scenario(desktop, executable, service)
    return status_notifier_scenario(desktop, executable)


def main():
    return run_scenario(__doc__, scenario)


if __name__ == "__main__":
    sys.exit(main())

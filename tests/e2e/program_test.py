#!/usr/bin/python3
"""The real Tavenor program, end to end, as a user sees it through the accessibility layer: on a
virtual display with a tray host and a session bus, with its state in a temporary config folder.

It reads the clock and date, gets one arming error box, opens the about dialog, then arms a
three-second kitchen timer with a warning and a message and sees the main window go to the tray,
the warning open and the message dialog show the message. Then, through the tray icon's menu, it
opens the about dialog with the main window in the tray, brings the window back and ends the
program with "Konec", which stores the alarm state. Each window is kept as a screenshot. The program runs on a
clock started at a Tuesday morning in April (faketime), so that its date and name-day lines are
known.

    /usr/bin/python3 tests/e2e/program_test.py <tavenor executable> <screenshot folder>

Exit status 0 on success, 77 when the accessibility layer cannot start here (ctest reports it as
skipped), 1 on a failure.
"""

import datetime
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calendar_lines  # noqa: E402
from desktop import run_scenario, wait_for  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
CZECH_WEEKDAYS = "|".join(calendar_lines.WEEKDAYS)
CLOCK_START = "2027-04-06 09:30:00"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def pick(desktop, combo, wanted, key, before):
    """Moves a closed combo box with the arrow keys until it shows `wanted`. A combo box cannot be
    given the focus through the accessibility layer, so it is reached with Tab from the field
    `before` it."""
    before.queryComponent().grabFocus()
    wait_for("the focus in %r" % before.name, lambda: before.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
    desktop.key("Tab")
    wait_for("the focus in the list", lambda: combo.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
    for _ in range(6):
        if desktop.current_item(combo) == wanted:
            return
        desktop.key(key)
        time.sleep(0.2)
    wait_for("the list to show %r" % wanted, lambda: desktop.current_item(combo) == wanted, 5)


def set_checked(desktop, box, checked):
    if box.getState().contains(desktop.atspi.STATE_CHECKED) != checked:
        action = box.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Toggle"))
        wait_for("%r to be %s" % (box.name, "checked" if checked else "unchecked"),
                 lambda: box.getState().contains(desktop.atspi.STATE_CHECKED) == checked, 5)


def shown_now(desktop, main):
    """The present as the main window shows it, from its date line and its clock. The two labels
    are read apart, so a read that a tick at midnight came between is read again."""
    clock = desktop.by_pattern(main, r"\d{1,2}:\d{2}:\d{2}")
    date = desktop.by_pattern(main, r"(%s)  \d{1,2}\.\d{1,2}\.\d{4}" % CZECH_WEEKDAYS)
    while True:
        day, shown, again = date.name, clock.name, date.name
        if day == again and day and shown:
            break
    return datetime.datetime.strptime(day.split()[-1] + " " + shown, "%d.%m.%Y %H:%M:%S")


def wait_for_calendar(desktop, main, day, names):
    """Waits until the date and name-day lines are what they are on `day`, and returns them."""
    date_line = calendar_lines.date_line(day)
    name_day = calendar_lines.name_day_line(day, names)
    date = desktop.find(main, "the date line %r" % date_line,
                        lambda a: a is not None and a.getRoleName() == "label" and a.name == date_line)
    holiday = desktop.find(main, "the name-day line %r" % name_day,
                           lambda a: a is not None and a.getRoleName() == "label" and a.name == name_day)
    return date.name, holiday.name


def arm_clock_alarm(desktop, main, seconds_ahead, message, lead_seconds=None, at=None):
    """Fills in an alarm clock at `at`, or `seconds_ahead` from the present the window shows, and
    presses "Aktivovat", as a user does. Returns the alarm's instant."""
    if at is None:
        at = shown_now(desktop, main) + datetime.timedelta(seconds=seconds_ahead)
    fields = [("den alarmu", at.day), ("měsíc alarmu", at.month), ("rok alarmu", at.year),
              ("hodiny času alarmu", at.hour), ("minuty času alarmu", at.minute), ("vteřiny času alarmu", at.second)]
    for name, value in fields:
        # The first show fills the fields with the present, so only what differs is typed. A year
        # cannot be typed digit by digit (each digit is held within the year's range): it is set
        # whole, as assistive tools set a text.
        field = desktop.by_name(main, name, "text")
        shown = field.queryText().getText(0, -1)
        if shown.isdigit() and int(shown) == value:
            continue
        if name == "rok alarmu":
            check(field.queryEditableText().setTextContents(str(value)), "the year takes a text")
            wait_for("the year %d" % value, lambda: field.queryText().getText(0, -1) == str(value), 5)
        else:
            desktop.type_into(field, str(value))
    desktop.type_into(desktop.by_name(main, "Zpráva", "text"), message)
    set_checked(desktop, desktop.by_name(main, "Upozornit ", "check box"), lead_seconds is not None)
    if lead_seconds is not None:
        lead = desktop.by_name(main, "jak dlouho před alarmem se má zobrazit upozornění", "text")
        pick(desktop, desktop.by_name(main, "jednotka upozornění", "combo box"), "sekund", "Up", lead)
        desktop.type_into(lead, str(lead_seconds))
    desktop.press(desktop.by_name(main, "Aktivovat", "push button"))
    return at


def alert_text(desktop, alert):
    labels = [text for text in desktop.texts(alert) if text]
    return "\n".join(labels)


def scenario(desktop, executable):
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    shots = []

    # The clock, and the date and name-day lines of the day the clock started on.
    clock = desktop.by_pattern(main, r"\d{1,2}:\d{2}:\d{2}")
    check(clock.name.startswith("9:30:"), "the program runs on the chosen clock: %r" % clock.name)
    first = clock.name
    wait_for("the clock to tick", lambda: clock.name != first, 5)
    names = calendar_lines.read_names(os.path.join(os.path.dirname(executable), "names.dat"))
    date, name_day = wait_for_calendar(desktop, main, datetime.date(2027, 4, 6), names)
    print("clock %s, date %r, name day %r" % (clock.name, date, name_day))
    shots.append(desktop.screenshot(MAIN, "main.png"))

    hours = desktop.by_name(main, "hodiny času alarmu", "text")
    minutes = desktop.by_name(main, "minuty času alarmu", "text")
    seconds = desktop.by_name(main, "vteřiny času alarmu", "text")
    message = desktop.by_name(main, "Zpráva", "text")
    lead = desktop.by_name(main, "jak dlouho před alarmem se má zobrazit upozornění", "text")
    warn = desktop.by_name(main, "Upozornit ", "check box")
    arm = desktop.by_name(main, "Aktivovat", "push button")
    mode = desktop.by_name(main, "Kdy", "combo box")
    lead_unit = desktop.by_name(main, "jednotka upozornění", "combo box")

    # A kitchen timer of no time with a warning five minutes before it cannot be armed.
    pick(desktop, mode, "Za určitou dobu (minutka)", "Down", desktop.by_name(main, "rok alarmu", "text"))
    desktop.type_into(hours, "0")
    desktop.type_into(minutes, "0")
    desktop.type_into(seconds, "0")
    set_checked(desktop, warn, True)
    desktop.type_into(lead, "5")
    check(desktop.current_item(lead_unit) == "minut", "the lead is in minutes at start, not %r" % desktop.current_item(lead_unit))
    desktop.press(arm)
    box = desktop.window(app, "Špatně zadaný čas")
    check(box.getRoleName() == "alert", "the box is an alert, not a %s" % box.getRoleName())
    text = alert_text(desktop, box)
    print("box %r: %r" % (box.name, text))
    check("Špatně nastavený čas upozornění na alarm!" in text, "the box says the lead is wrong: %r" % text)
    shots.append(desktop.screenshot("Špatně zadaný čas", "box.png"))
    desktop.press(desktop.by_name(box, "OK", "push button"))
    desktop.gone(app, "Špatně zadaný čas")
    check(desktop.showing(main), "a rejected arming leaves the main window shown")
    desktop.activate(MAIN)

    # The about dialog, from the main window's button.
    desktop.press(desktop.by_name(main, "O aplikaci", "push button"))
    about = desktop.window(app, "O aplikaci")
    about_texts = desktop.texts(about)
    print("about: %r" % about_texts)
    for wanted in ("Tavenor 1.0 CZ", "Autor:", "Tým Tavenor", "Email:", "neuvedeno", "© 2026 Tým Tavenor"):
        check(wanted in about_texts, "the about dialog shows %r" % wanted)
    shots.append(desktop.screenshot("O aplikaci", "about.png"))
    desktop.press(desktop.by_name(about, "Zavřít", "push button"))
    desktop.gone(app, "O aplikaci")
    check(desktop.showing(main), "closing the about dialog leaves the main window shown")
    desktop.activate(MAIN)

    # A three-second timer with a message, warned two seconds ahead.
    desktop.type_into(seconds, "3")
    pick(desktop, lead_unit, "sekund", "Up", lead)
    desktop.type_into(lead, "2")
    desktop.type_into(message, "Čaj je hotový")
    desktop.press(arm)
    desktop.gone(app, MAIN, timeout=5)
    warning = desktop.window(app, "Upozornění", timeout=10)
    warning_texts = desktop.texts(warning)
    print("warning: %r" % warning_texts)
    check(any(re.fullmatch(r"0:00:0\d", t or "") for t in warning_texts), "the warning counts down")
    shots.append(desktop.screenshot("Upozornění", "warning.png"))
    desktop.press(desktop.by_name(warning, "OK", "push button"))

    notice = desktop.window(app, "Zpráva", timeout=10)
    memo = desktop.find(notice, "the message text", lambda a: a.getRoleName() == "text")
    wait_for("the message in the dialog", lambda: memo.queryText().getText(0, -1) == "Čaj je hotový", 5)
    shots.append(desktop.screenshot("Zpráva", "message.png"))
    check(not desktop.showing(main), "the main window stays in the tray while the notice shows")
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    desktop.gone(app, "Zpráva")
    check(desktop.program.poll() is None, "the program runs on in the tray")

    # The tray menu. Its visible items: Minimalizovat/Obnovit, five power items, O aplikaci...,
    # Konec ("Zrušit alarm" is hidden with no alarm armed).
    desktop.tray_menu(["Up", "Up", "Return"], screenshot="tray-menu.png")
    shots.append(os.path.join(desktop.screenshot_folder, "tray-menu.png"))
    about = desktop.window(app, "O aplikaci")
    check(not desktop.showing(main), "the about dialog from the tray leaves the main window in the tray")
    desktop.press(desktop.by_name(about, "Zavřít", "push button"))
    desktop.gone(app, "O aplikaci")
    check(not desktop.showing(main), "and so does closing it")

    desktop.tray_menu(["Down", "Return"])  # the first item, now "Obnovit"
    wait_for("the main window back from the tray", lambda: desktop.showing(main), 10)

    desktop.tray_menu(["Up", "Return"])  # "Konec": stores and ends
    try:
        status = desktop.program.wait(20)
    except Exception:
        raise AssertionError("Konec in the tray menu did not end the program")
    check(status == 0, "the program ended with status %d" % status)
    hive = os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg")
    check(os.path.exists(hive), "Konec in the tray menu stored the alarm state in %s" % hive)
    print("tray menu: about, restore and Konec worked; the hive holds %d lines" % len(open(hive).read().splitlines()))
    return shots


def main():
    return run_scenario(__doc__, scenario, clock=CLOCK_START)


if __name__ == "__main__":
    sys.exit(main())

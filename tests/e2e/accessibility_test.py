#!/usr/bin/python3
"""The real Tavenor program as a screen reader and voice control see it, through AT-SPI: names,
descriptions, roles and label relations of the main window's controls; the hidden date-separator
field out of the tree; a kitchen timer entered by setting the fields' texts through the editable-
text interface (the hours' "30" wrapped to "0" by the field's rule) and armed, whose message then
shows; the open tray menu found as a menu with its items, and one of them chosen through AT-SPI.

    /usr/bin/python3 tests/e2e/accessibility_test.py <tavenor executable> <screenshot folder>

Exit status 0 on success, 77 when the accessibility layer cannot start here (ctest reports it as
skipped), 1 on a failure.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for  # noqa: E402

MAIN = "Tavenor 1.0 CZ"

# name, role, description, the label it is labelled by (None: no label of its own)
CONTROLS = [
    ("Aktivovat", "push button", "aktivuje alarm", None),
    ("O aplikaci", "push button", "zobrazí informace o programu", None),
    ("Konec", "push button", "ukončí aplikaci", None),
    ("Hledat zvuk alarmu", "push button", "zobrazí dialog pro výběr souboru", None),
    ("Hledat zvuk upozornění", "push button", "zobrazí dialog pro výběr souboru", None),
    ("Upozornit ", "check box", "", None),
    ("Kdy", "combo box", "určuje, zda má být alarm budík nebo minutka", "Kdy"),
    ("Typ alarmu", "combo box", "co má alarm udělat", "Typ alarmu"),
    ("Barva pozadí", "combo box", "barva pozadí všech dialogů", "Barva pozadí"),
    ("Zpráva", "text", "zpráva alarmu", "Zpráva"),
    ("hodiny času alarmu", "text", "hodiny času alarmu", None),
    ("hodiny nahoru", "push button", "", None),
    ("vteřiny dolů", "push button", "", None),
    ("rok nahoru", "push button", "", None),
]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def labelled_by(desktop, acc):
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == desktop.atspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def set_text(desktop, field, text):
    """What voice control and on-screen keyboards do: the field's whole text set at once."""
    check(field.queryEditableText().setTextContents(text), "%r takes text through AT-SPI" % field.name)


def text_of(field):
    return field.queryText().getText(0, -1)


def open_tray_menu(desktop, app):
    desktop.open_tray_menu()

    def menu():
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None and child.getRoleName() in ("popup menu", "menu") and child.childCount:
                return child
        return None

    return wait_for("the open tray menu among the application's children", menu, 10)


def scenario(desktop, executable):
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    check(main.getRoleName() == "frame", "the main window is a frame, not a %s" % main.getRoleName())

    for name, role, description, label in CONTROLS:
        control = desktop.by_name(main, name, role)
        check(control.description == description,
              "%r is described by its hint %r, not %r" % (name, description, control.description))
        labels = labelled_by(desktop, control)
        if label is not None:
            check(labels and labels[0] == label, "%r is labelled by %r: %r" % (name, label, labels))
    check(desktop.current_item(desktop.by_name(main, "Barva pozadí", "combo box")) == "Modrá",
          "the colour list's value is its item")
    fields = desktop.atspi.utils.findAllDescendants(main, lambda a: a.getRoleName() == "text")
    texts = [text_of(f) for f in fields]
    check(len(fields) == 10, "ten fields in the tree, the hidden separator not among them: %r" % texts)
    check("." not in texts, "the date separator's field is not in the tree: %r" % texts)
    print("names, descriptions, roles and labels as seen; %d fields" % len(fields))

    # A kitchen timer of two seconds with a message, entered through the editable-text interface.
    # Arming hides the main window; the message dialog shows when the timer runs out, which it
    # does only if arming read the texts set here (the hours held the current hour before).
    mode = desktop.by_name(main, "Kdy", "combo box")
    mode.queryComponent().grabFocus()
    time.sleep(0.3)
    hours = desktop.by_name(main, "hodiny času alarmu", "text")
    minutes = desktop.by_name(main, "minuty času alarmu", "text")
    seconds = desktop.by_name(main, "vteřiny času alarmu", "text")
    set_text(desktop, hours, "30")
    wait_for("the hours' rule to wrap 30 to 0", lambda: text_of(hours) == "0", 5,
             describe=lambda: "they read %r" % text_of(hours))
    set_text(desktop, minutes, "0")
    set_text(desktop, seconds, "2")
    set_text(desktop, desktop.by_name(main, "Zpráva", "text"), "Hotovo")
    # Minutes and seconds may show in their two-digit form once the focus has passed them.
    wait_for("the fields to hold the texts", lambda: (int(text_of(minutes)), int(text_of(seconds))) == (0, 2), 5,
             describe=lambda: "they read %r" % ((text_of(minutes), text_of(seconds)),))
    # Through the list's keyboard: Tab from the year to the mode list, Down to "minutka".
    year = desktop.by_name(main, "rok alarmu", "text")
    year.queryComponent().grabFocus()
    wait_for("the focus in the year", lambda: year.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
    desktop.key("Tab")
    wait_for("the focus in the mode list", lambda: mode.getState().contains(desktop.atspi.STATE_FOCUSED), 5)
    desktop.key("Down")
    wait_for("the mode minutka", lambda: desktop.current_item(mode) == "Za určitou dobu (minutka)", 5)
    warn = desktop.by_name(main, "Upozornit ", "check box")
    if warn.getState().contains(desktop.atspi.STATE_CHECKED):
        action = warn.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Toggle"))
        wait_for("Upozornit unticked", lambda: not warn.getState().contains(desktop.atspi.STATE_CHECKED), 5)
    desktop.press(desktop.by_name(main, "Aktivovat", "push button"))
    desktop.gone(app, MAIN, timeout=5)
    notice = desktop.window(app, "Zpráva", timeout=10)
    check(notice.getRoleName() == "dialog", "the message dialog is a dialog, not a %s" % notice.getRoleName())
    memo = desktop.find(notice, "the message text", lambda a: a.getRoleName() == "text")
    wait_for("the message set through AT-SPI", lambda: text_of(memo) == "Hotovo", 5)
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    desktop.gone(app, "Zpráva")
    print("a timer entered through AT-SPI armed and fired with its message")

    # The tray menu, open, as a menu with its items; "O aplikaci..." chosen through AT-SPI.
    menu = open_tray_menu(desktop, app)
    items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    names = [item.name for item in items if item.getRoleName() == "menu item"]
    print("tray menu %r (%s): %r" % (menu.name, menu.getRoleName(), names))
    check(names == ["Obnovit", "Vypnout počítač", "Restartovat počítač", "Odhlásit uživatele",
                    "Aktivovat úsporný režim", "Hybernace", "O aplikaci...", "Konec"],
          "the menu's shown items, named by their captions (Zrušit alarm hidden with no alarm): %r" % names)
    about_item = [item for item in items if item.name == "O aplikaci..."][0]
    desktop.press(about_item)
    wait_for("the tray menu to close", lambda: not desktop.popup_open(), 5)
    about = desktop.window(app, "O aplikaci", timeout=10)
    check(about.getRoleName() == "dialog", "the about dialog is a dialog, not a %s" % about.getRoleName())
    desktop.press(desktop.by_name(about, "Zavřít", "push button"))
    desktop.gone(app, "O aplikaci")

    # The keyboard works in the open menu too: Up from nothing is the last item, Konec.
    desktop.tray_menu(["Up", "Return"])
    status = desktop.program.wait(20)
    check(status == 0, "Konec from the tray menu ended the program, status %d" % status)
    print("tray menu: items read and O aplikaci... chosen through AT-SPI, Konec by the keyboard")


if __name__ == "__main__":
    sys.exit(run_scenario(__doc__, scenario, clock="2027-04-06 14:00:00"))

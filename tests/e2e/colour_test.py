#!/usr/bin/python3
"""The real Tavenor program keeps a picked colour when its X server goes: the colour is picked in
the main window's list (with the mouse and the keyboard, as a user does), Color.dat holds it at
once, the X server is killed, and what the program leaves in Color.dat is the picked colour.

    /usr/bin/python3 tests/e2e/colour_test.py <tavenor executable> <screenshot folder>

The program runs from the test's own copy of the program folder (a portable run: Color.dat is
beside the executable). Exit status 0 on success, 77 when the accessibility layer cannot start
here, 1 on a failure.
"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
GREY = "-2147483648"  # "Šedá", the item after "Modrá", as Color.dat holds it


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def scenario(desktop, executable):
    # The test's own copy of the program, as on its first run: no Color.dat yet.
    colour_file = os.path.join(os.path.dirname(executable), "Color.dat")
    os.remove(colour_file)
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    combo = desktop.by_name(main, "Barva pozadí", "combo box")
    check(desktop.current_item(combo) == "Modrá", "the first run shows Modrá")
    wait_for("the first show's Color.dat, holding Modrá", lambda: os.path.exists(colour_file) and
             open(colour_file).read() == "15780518", 10)

    # A click opens the list; the next item down is picked with the keyboard.
    extents = combo.queryComponent().getExtents(desktop.atspi.DESKTOP_COORDS)
    desktop.atspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2, "b1c")
    wait_for("the colour list to open", desktop.popup_open, 10)
    desktop.key("Down")
    desktop.key("Return")
    wait_for("Šedá picked", lambda: desktop.current_item(combo) == "Šedá", 10,
             describe=lambda: "the list shows %r" % desktop.current_item(combo))
    wait_for("Color.dat holding the picked colour", lambda: open(colour_file).read() == GREY, 5,
             describe=lambda: "it holds %r" % open(colour_file).read())
    shot = desktop.screenshot(MAIN, "colour-picked.png")

    # The X server goes, and the program with it, without its close.
    xvfb = [process for process in desktop.processes if os.path.basename(str(process.args[0])) == "Xvfb"]
    check(len(xvfb) == 1, "the desktop's X server is found")
    xvfb[0].send_signal(signal.SIGKILL)
    desktop.program.wait(30)
    with open(colour_file) as stored:
        kept = stored.read()
    check(kept == GREY, "after the X server went, Color.dat holds the picked colour, not %r" % kept)
    print("the X server went (the program ended with status %s): Color.dat holds %s, the picked Šedá"
          % (desktop.program.returncode, kept))
    return [shot]


if __name__ == "__main__":
    sys.exit(run_scenario(__doc__, scenario, clock="2027-04-06 11:00:00"))

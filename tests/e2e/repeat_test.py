#!/usr/bin/python3
"""A repeating budík and its postpone on the real program, end to end, on a clock faked by
faketime, with python3-dbusmock's logind on a private system bus, the tests' user service
manager and a notification service on the desktop's session bus:

- on Monday 4.1.2027 at 21:30, a refused `--budik 21:00` says why on a second line and the copy
  it started ends again; `tavenor --budik 22:00 --akce vypnout --upozornit 10m --opakovat
  pracovni-dny` starts the program and arms it; --stav, the hive and the wake unit agree;
- the program ends (SIGTERM) and starts again at 21:59:50: the alarm is restored, its warning
  opens with its notice, and the notice's "Odložit o 5 minut" moves it to 22:05;
- started again at 22:04:50, the alarm comes: logind is asked to power off, the program closes
  and keeps the alarm armed for Tuesday 22:00;
- the next start restores Tuesday's alarm: --stav, the window's fields, the hive and the wake
  unit say Tuesday 22:00, a working day.

    /usr/bin/python3 tests/e2e/repeat_test.py <tavenor executable> <output folder>

Exit status 0 on success, 77 when faketime or the accessibility layer is missing here (ctest
reports it as skipped), 1 on a failure.
"""

import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from command_line_test import CommandLine  # noqa: E402
from desktop import FakeClock, run_scenario, wait_for  # noqa: E402
from program_test import check  # noqa: E402
from shell_test import NotificationService  # noqa: E402
from system_holds_test import Mocks  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
ARM = ["--budik", "22:00", "--akce", "vypnout", "--upozornit", "10m", "--opakovat", "pracovni-dny"]


def hive(desktop):
    with open(os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg"), encoding="utf-8") as text:
        return text.read()


def stored_instant(text):
    """The saved "Kdy" as the program shows a date and time."""
    import datetime
    import struct
    found = re.search(r'"Kdy"=hex:([0-9a-f,]+)', text)
    days = struct.unpack("<d", bytes(int(b, 16) for b in found.group(1).split(",")))[0]
    instant = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=days)
    return "%d.%d.%d %d:%02d:%02d" % (instant.day, instant.month, instant.year, instant.hour, instant.minute,
                                      round(instant.second + instant.microsecond / 1e6))


def on_clock(desktop, mocks, start):
    """The programs started from now on run on a clock set to `start`, as after a night off."""
    desktop.clock = FakeClock(start)
    tavenor = CommandLine(desktop, desktop.executable)
    tavenor.env["DBUS_SYSTEM_BUS_ADDRESS"] = mocks.system_address
    return tavenor


def start_program(desktop, mocks):
    desktop.run_program(desktop.executable, {"DBUS_SYSTEM_BUS_ADDRESS": mocks.system_address})
    app = desktop.application()
    return app, desktop.window(app, MAIN, timeout=30)


def end_program(desktop):
    pid = name_owner(desktop)
    if pid is not None:
        os.kill(pid, signal.SIGTERM)
        wait_for("the program to end", lambda: name_owner(desktop) is None, 15)


def name_owner(desktop):
    from command_line_test import name_owner_pid
    return name_owner_pid(desktop)


def agree(desktop, tavenor, mocks, when, wake_utc):
    """--stav, the hive and the wake unit say the same alarm."""
    status = tavenor.expect(["--stav"], 0, out_has=("Kdy: %s\n" % when, "Opakuje se: každý pracovní den\n",
                                                    "Akce: Vypnutí počítače\n"))
    stored = hive(desktop)
    check(stored_instant(stored) == when, "the hive's Kdy is %s: %s" % (when, stored_instant(stored)))
    repeat = re.search(r'"Opakovat"="([^"]*)"', stored)
    check(repeat is not None and repeat.group(1).startswith("pracovni-dny;22:00:00;"),
          "the hive keeps the repeat beside the alarm: %r" % (repeat and repeat.group(1)))
    print("the hive: Kdy %s, \"Opakovat\"=\"%s\"" % (stored_instant(stored), repeat.group(1)))
    if os.geteuid() == 0:
        units = wait_for("the wake unit", lambda: [u for u in mocks.units() if wake_utc in u] or None, 10,
                         describe=lambda: mocks.units())
        print("the wake unit: " + units[0])
    return status.stdout


def scenario(desktop, executable):
    desktop.executable = executable
    mocks = Mocks(desktop)
    service = NotificationService(desktop)

    # Monday evening. A refused request that had to start the program ends that copy again.
    tavenor = on_clock(desktop, mocks, "2027-01-04 21:30:00")
    tavenor.expect(["--budik", "21:00", "--opakovat", "nikdy"], 2, out="", err=None)
    tavenor.expect(["--budik", "21:00"], 1, out="",
                   err="tavenor: Špatně zadaný čas alarmu!\n  21:00 dnes už bylo; zítra je --datum 5.1.2027\n")
    wait_for("the copy started for the refused request to end", lambda: name_owner(desktop) is None, 15)
    print("the copy started for the refused request has ended")

    # The command line starts the program and arms a repeating power-off.
    armed = tavenor.expect(ARM, 0, out_has=("Alarm je nastaven.\n", "Kdy: 4.1.2027 22:00:00\n"))
    check("Opakuje se: každý pracovní den\n" in armed.stdout, "the arming says the repeat")
    before = agree(desktop, tavenor, mocks, "4.1.2027 22:00:00", "2027-01-04 20:50:00 UTC")
    print("--stav before it came:\n" + before)
    end_program(desktop)

    # Started again a moment before the alarm: restored, it warns at once; the notice postpones it.
    tavenor = on_clock(desktop, mocks, "2027-01-04 21:59:50")
    app, _ = start_program(desktop, mocks)
    desktop.window(app, "Upozornění", timeout=20)
    notify = wait_for("the warning's notice", lambda: service.calls("Notify"), 10)
    actions = list(notify[-1][5])
    check(actions[-2:] == ["second", "Odložit o 5 minut"], "the notice offers the postpone: %r" % actions)
    service.emit("ActionInvoked", "us", [len(notify), "second"])
    desktop.gone(app, "Upozornění", timeout=10)
    postponed = tavenor.expect(["--stav"], 0, out_has=("Kdy: 4.1.2027 22:05:00\n", "Opakuje se: každý pracovní den\n"))
    print("--stav after \"Odložit o 5 minut\" in the notice:\n" + postponed.stdout)
    check(stored_instant(hive(desktop)) == "4.1.2027 22:05:00", "the saved alarm moved with it")
    end_program(desktop)

    # At 22:05 it comes: logind is asked to power off, and the next working day's is kept.
    tavenor = on_clock(desktop, mocks, "2027-01-04 22:04:50")
    start_program(desktop, mocks)
    logind = mocks.system.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
    calls = wait_for("the power-off request", lambda: [c for c in logind.GetMethodCalls(
        "PowerOff", dbus_interface="org.freedesktop.DBus.Mock")] or None, 40)
    print("at 22:05 logind was asked to power off: %r" % [list(c[1]) for c in calls])
    check(len(calls) == 1, "one power-off request: %r" % calls)
    wait_for("the program to close for the power-off", lambda: desktop.program.poll() is not None, 20)
    tavenor.expect(["--stav"], 1, out="Žádný alarm není nastaven.\n")

    # The next start (after the computer's restart) has Tuesday's alarm.
    app, main = start_program(desktop, mocks)
    after = agree(desktop, tavenor, mocks, "5.1.2027 22:00:00", "2027-01-05 20:50:00 UTC")
    print("--stav after it came once, at the next start:\n" + after)
    check("Upozornění: 0:10:00 předem\n" in after, "the warning carries over")
    shot = desktop.screenshot(MAIN, "repeat-next-day.png")
    end_program(desktop)
    return [shot]


if __name__ == "__main__":
    sys.exit(run_scenario(__doc__, scenario, clock="2027-01-04 21:30:00"))

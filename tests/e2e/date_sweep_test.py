#!/usr/bin/python3
"""The real Tavenor program on the hard days of the calendar, end to end: on each day below the
program is started on a clock set to it (faketime, Czech local time), and its date line (weekday
and date) and its name-day or holiday line must be the day's, worked out apart from the program
from the name-day file; then an alarm clock ("budík") set a few seconds ahead, across midnight,
the new year, the end of February or a daylight-saving change where the day has one, must fire
with its message, and the restored window must show the day the alarm came on.

    /usr/bin/python3 tests/e2e/date_sweep_test.py <tavenor executable> <output folder> [DAY...]

DAY names rows of the table (by their first word); without any, every row runs. What each day
showed is written to <output folder>/sweep.txt as well as printed. Exit status 0 on success, 77
when faketime or the accessibility layer is missing here, 1 on a failure.
"""

import collections
import datetime
import os
import shutil
import signal
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calendar_lines  # noqa: E402
from desktop import Desktop, FakeClock, Skip, faketime_missing, wait_for  # noqa: E402
from program_test import arm_clock_alarm, check, wait_for_calendar  # noqa: E402

MAIN = "Tavenor 1.0 CZ"

# The clock starts at `start` (local time; an hour that comes twice carries its UTC offset), the
# budík is set for `alarm`.
Day = collections.namedtuple("Day", "name start alarm")
DAYS = [
    Day("christmas-eve", "2026-12-24 09:00:00", "2026-12-24 09:00:15"),
    Day("christmas-day", "2026-12-25 09:00:00", "2026-12-25 09:00:15"),
    Day("st-stephen", "2026-12-26 09:00:00", "2026-12-26 09:00:15"),
    Day("new-year", "2026-12-31 23:59:50", "2027-01-01 00:00:05"),
    Day("easter-monday", "2027-03-29 09:00:00", "2027-03-29 09:00:15"),
    Day("february-2027", "2027-02-28 23:59:50", "2027-03-01 00:00:05"),
    Day("leap-day", "2028-02-29 23:59:50", "2028-03-01 00:00:05"),
    Day("summer-time", "2027-03-28 01:59:50", "2027-03-28 03:00:05"),
    Day("winter-time", "2027-10-31 02:59:50+01:00", "2027-10-31 03:00:05"),
]


def fresh_state(desktop):
    shutil.rmtree(os.path.join(desktop.config_home, "Orvelin"), ignore_errors=True)


def run_day(desktop, executable, names, day):
    desktop.clock = FakeClock(day.start)
    fresh_state(desktop)
    program = desktop.run_program(executable)
    try:
        app = desktop.application()
        main = desktop.window(app, MAIN, timeout=30)
        started = desktop.clock.now()
        first = wait_for_calendar(desktop, main, started.date(), names)

        alarm = datetime.datetime.fromisoformat(day.alarm)
        message = "Alarm %s" % day.name
        arm_clock_alarm(desktop, main, None, message, at=alarm)
        armed = time.monotonic()
        left = desktop.clock.seconds_until(alarm)
        check(left > 1, "the fields took too long: the alarm was only %.1f s ahead when armed" % left)
        desktop.gone(app, MAIN, timeout=5)

        notice = desktop.window(app, "Zpráva", timeout=left + 20)
        waited = time.monotonic() - armed
        memo = desktop.find(notice, "the message text", lambda a: a.getRoleName() == "text")
        wait_for("the message %r" % message, lambda: memo.queryText().getText(0, -1) == message, 5)
        check(waited >= left - 1.5, "the budík fired %.1f s early" % (left - waited))
        check(waited <= left + 5, "the budík fired %.1f s late" % (waited - left))
        desktop.press(desktop.by_name(notice, "OK", "push button"))
        desktop.gone(app, "Zpráva")

        desktop.tray_menu(["Down", "Return"])  # "Obnovit"
        wait_for("the main window back from the tray", lambda: desktop.showing(main), 10)
        after = wait_for_calendar(desktop, main, alarm.date(), names)
        program.send_signal(signal.SIGTERM)
        check(program.wait(15) == 0, "the program ended with status %s" % program.returncode)
        return "%s: started %s: %r, %r; budík %s fired after %.1f s of %.1f; then %r, %r" % (
            day.name, day.start, first[0], first[1], day.alarm, waited, left, after[0], after[1])
    except Exception:
        print("--- on %s, what the program shows ---" % day.name)
        print(desktop.describe())
        raise


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if faketime_missing():
        print("SKIPPED: faketime is not installed")
        return 77
    executable, out_folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    chosen = sys.argv[3:]
    unknown = [name for name in chosen if name not in [day.name for day in DAYS]]
    if unknown:
        print("no such day: %s" % ", ".join(unknown))
        return 2
    names = calendar_lines.read_names(os.path.join(os.path.dirname(executable), "names.dat"))
    desktop = Desktop(out_folder)
    report = []
    try:
        desktop.start()
        executable = desktop.own_program(executable)
        for day in DAYS:
            if chosen and day.name not in chosen:
                continue
            report.append(run_day(desktop, executable, names, day))
            print(report[-1], flush=True)
        return 0
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        return 77
    except Exception:
        traceback.print_exc()
        log = os.path.join(out_folder, "program.log")
        if os.path.exists(log):
            print("--- the program's output ---")
            print(open(log, encoding="utf-8", errors="replace").read())
        report.append("FAILED")
        return 1
    finally:
        desktop.close()
        with open(os.path.join(out_folder, "sweep.txt"), "w", encoding="utf-8") as summary:
            summary.write("\n".join(report) + "\n")


if __name__ == "__main__":
    sys.exit(main())

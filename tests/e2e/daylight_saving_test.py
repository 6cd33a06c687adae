#!/usr/bin/python3
"""A kitchen timer across the night daylight-saving time starts, end to end: the real program
runs under Debian's `faketime` with TZ=Europe/Prague, its clock started just before 2:00 on
28 March 2027, when the local clock goes from 1:59:59 to 3:00:00. A timer armed a few seconds
before the change must fire when its duration has passed in real time, not an hour early (at the
change itself, as a timer counted on the local wall clock would).

    /usr/bin/python3 tests/e2e/daylight_saving_test.py <tavenor executable> <screenshot folder>

Exit status 0 on success, 77 when faketime or the accessibility layer is missing here (ctest
reports it as skipped), 1 on a failure.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario  # noqa: E402
from program_test import check, pick, set_checked  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
FAKE_START = "2027-03-28 01:59:48"
CHANGE = 2 * 3600  # 2:00:00 local, which the clock skips to 3:00:00


def seconds_of_day(text):
    hours, minutes, seconds = (int(part) for part in text.split(":"))
    return hours * 3600 + minutes * 60 + seconds


def scenario(desktop, executable):
    desktop.run_program(executable)
    app = desktop.application()
    main = desktop.window(app, MAIN, timeout=30)
    clock = desktop.by_pattern(main, r"\d{1,2}:\d{2}:\d{2}")
    check(clock.name.startswith("1:59:"), "the program runs on the faked clock, before the change: %r" % clock.name)

    mode = desktop.by_name(main, "Kdy", "combo box")
    pick(desktop, mode, "Za určitou dobu (minutka)", "Down", desktop.by_name(main, "rok alarmu", "text"))
    set_checked(desktop, desktop.by_name(main, "Upozornit ", "check box"), False)
    desktop.type_into(desktop.by_name(main, "hodiny času alarmu", "text"), "0")
    desktop.type_into(desktop.by_name(main, "minuty času alarmu", "text"), "0")
    desktop.type_into(desktop.by_name(main, "Zpráva", "text"), "Čas vypršel")

    # The duration reaches a few seconds past the change, whenever the fields are ready.
    left = CHANGE - seconds_of_day(clock.name)
    check(left >= 3, "the fields took too long: only %d s to the change are left" % left)
    duration = min(left + 8, 59)
    desktop.type_into(desktop.by_name(main, "vteřiny času alarmu", "text"), "%02d" % duration)
    armed_on = clock.name
    desktop.press(desktop.by_name(main, "Aktivovat", "push button"))
    armed = time.monotonic()
    desktop.gone(app, MAIN, timeout=5)
    print("armed %d s at %s, %d s before the change" % (duration, armed_on, left))

    notice = desktop.window(app, "Zpráva", timeout=duration + 20)
    fired_after = time.monotonic() - armed
    shot = desktop.screenshot("Zpráva", "daylight-saving-notice.png")
    print("fired after %.1f s (the change came after about %d s); %s" % (fired_after, left, shot))
    check(fired_after >= duration - 1.5,
          "the %d s timer fired after %.1f s: it followed the wall clock's jump" % (duration, fired_after))
    check(fired_after <= duration + 5, "the %d s timer fired late, after %.1f s" % (duration, fired_after))
    check(re.fullmatch(r"3:00:\d\d", clock.name or ""), "the clock went over to summer time: %r" % clock.name)
    desktop.press(desktop.by_name(notice, "OK", "push button"))
    return [shot]


def main():
    return run_scenario(__doc__, scenario, clock=FAKE_START)


if __name__ == "__main__":
    sys.exit(main())

"""What the main window's date line and name-day line say on a given day, worked out here, apart
from the program, from the name-day file and the holidays' fixed texts: the end-to-end tests
check the program's lines against these on days of their choosing.

The name-day line is the one every tick writes; on 6 May and on 5, 6 July and 28 October the
first show writes the holiday without "Dnes je " until the first tick.
"""

import datetime

# datetime.weekday() order: Monday first.
WEEKDAYS = ("pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle")

# The nine days whose line is fixed, whatever the name-day file says.
FIXED_LINES = {
    (1, 1): "Dnes je Nový rok",
    (6, 1): "Svátek mají Tři králové",
    (1, 5): "Dnes je Svátek práce",
    (6, 5): "Dnes je Den osvobození",
    (5, 7): "Dnes je Den slovanských věrozvěstů Cyrila a Metoděje",
    (6, 7): "Dnes je Den upálení mistra Jana Husa",
    (28, 10): "Dnes je Den vzniku samostatného československého státu",
    (2, 11): "Dnes je Památka zesnulých",
    (25, 12): "Dnes je Boží hod vánoční",
}


def read_names(path):
    """The name-day file's lines (Windows-1250, one line per day of a leap year)."""
    with open(path, "rb") as names:
        return names.read().decode("cp1250").splitlines()


def date_line(day):
    """"pátek  25.12.2026": the weekday, two blanks, the date without leading zeros."""
    return "%s  %d.%d.%d" % (WEEKDAYS[day.weekday()], day.day, day.month, day.year)


def name_day_line(day, names):
    fixed = FIXED_LINES.get((day.day, day.month))
    if fixed is not None:
        return fixed
    # The file counts the days of a leap year, so 1 March is line 61 in every year.
    index = datetime.date(2000, day.month, day.day).timetuple().tm_yday - 1
    return "Svátek má " + names[index]

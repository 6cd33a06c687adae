#!/usr/bin/env python3
"""Builds data/names.dat from data/namedays-cs.tsv.

The table is UTF-8, one "DD.MM<TAB>text" line per day of a leap year. names.dat is what the
program reads: Windows-1250, one line per day of a leap year in calendar order (29 February
included, so 366 lines), every line ended by CR LF. The nine public holidays have their own
fixed texts in the program, but their lines stay in the file so that every later day keeps its
line number.

Usage: make-names-dat.py [TABLE [OUTPUT]]  (defaults: the files beside this script's data/)
"""

import sys
from pathlib import Path

DAYS_IN_MONTH = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def read_table(path):
    days = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        if not line.strip():
            continue
        try:
            date, text = line.split("\t", 1)
            day, month = (int(part) for part in date.split("."))
        except ValueError:
            sys.exit(f"{path}:{number}: expected DD.MM<TAB>text, got {line!r}")
        if not (1 <= month <= 12 and 1 <= day <= DAYS_IN_MONTH[month - 1]):
            sys.exit(f"{path}:{number}: no such day {date}")
        if (day, month) in days:
            sys.exit(f"{path}:{number}: {date} given twice")
        if any(c in text for c in "\r\n\0"):
            sys.exit(f"{path}:{number}: a line break or NUL in the text")
        days[(day, month)] = text
    return days


def main():
    root = Path(__file__).resolve().parent.parent
    table = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "namedays-cs.tsv"
    output = Path(sys.argv[2]) if len(sys.argv) > 2 else root / "data" / "names.dat"
    days = read_table(table)
    lines = []
    for month, count in enumerate(DAYS_IN_MONTH, start=1):
        for day in range(1, count + 1):
            if (day, month) not in days:
                sys.exit(f"{table}: no text for {day:02}.{month:02}")
            lines.append(days[(day, month)])
    assert len(lines) == 366
    try:
        encoded = b"".join(line.encode("cp1250", errors="strict") + b"\r\n" for line in lines)
    except UnicodeEncodeError as error:
        sys.exit(f"{table}: a text has a character Windows-1250 cannot hold: {error}")
    output.write_bytes(encoded)


if __name__ == "__main__":
    main()

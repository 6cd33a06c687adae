#!/usr/bin/python3
"""The real Tavenor program started over stored files that are not what they should be: for each
case, how long the start takes until the main window is drawn (printed; only a hang fails), whether
a box says something, and what is on disk afterwards. The program runs from a folder of its own
(a portable run: the executable copied beside names.dat, so Color.dat is there too) with its hive in
a config folder of its own, on a virtual display.

    /usr/bin/python3 tests/e2e/stored_files_test.py <tavenor executable> [<screenshot folder>]

With a screenshot folder, the screen of each case that shows a box is kept there.

The unreadable hive is tried as an unprivileged user (setpriv), since root reads every file.
Exit status 0 on success, 77 when no virtual display can be started here, 1 on a failure.
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from desktop import program_copy  # noqa: E402
from virtual_desktop import DesktopError, VirtualDesktop, find_window, open_display, wait_for  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
HANG = 30  # seconds: a start that takes this long has hung
NOBODY = 65534
HEADER = "Windows Registry Editor Version 5.00\n"
KEY = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\%s]\n"


def hex_float(value):
    import struct
    return ",".join("%02x" % byte for byte in struct.pack("<d", value))


# An alarm-clock alarm far ahead (1.1.2100 at 10:00, armed an hour before), as the program writes it.
ALARM_AT = 73051 + 10 / 24
ALARM = ('"Alarm"=dword:00000001\n"BUpozorneni"=dword:00000000\n"Vcas"=dword:00000001\n'
         '"Zprava"="Porada"\n"Zvuk upozorneni"=""\n"Zvuk alarmu"=""\n'
         '"Kdy"=hex:%s\n"Start"=hex:%s\n'
         '"Upozorneni"=hex:00,00,00,00,00,00,00,00\n"Typ"=dword:00000000\n'
         % (hex_float(ALARM_AT), hex_float(ALARM_AT - 1 / 24)))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def login_name(uid):
    import pwd
    return pwd.getpwuid(uid).pw_name


class Case:
    """One start of the program over a program folder and a config folder of its own."""

    def __init__(self, desktop, executable, name, as_nobody=False, shots=None):
        self.desktop = desktop
        self.shots = shots
        self.name = name
        self.as_nobody = as_nobody
        self.root = tempfile.mkdtemp(prefix="tavenor-stored-")
        os.chmod(self.root, 0o755)
        self.program = os.path.join(self.root, "program")
        self.config = os.path.join(self.root, "config", "Orvelin", "Tavenor")
        os.makedirs(self.config)
        program_copy(executable, self.program)
        self.hive = os.path.join(self.config, "registry.reg")
        self.colour = os.path.join(self.program, "Color.dat")
        self.user = login_name(NOBODY if as_nobody else os.geteuid())

    def hive_text(self):
        return HEADER + "\n" + KEY % self.user + ALARM

    def start(self, expect_box):
        env = dict(self.desktop.env)
        env["XDG_CONFIG_HOME"] = os.path.join(self.root, "config")
        env["HOME"] = self.root
        argv = [os.path.join(self.program, "tavenor")]
        if self.as_nobody:
            runtime = os.path.join(self.root, "runtime")
            os.mkdir(runtime, 0o700)
            for top, folders, files in os.walk(self.root):
                for name in folders + files:
                    os.lchown(os.path.join(top, name), NOBODY, NOBODY)
            os.chown(self.root, NOBODY, NOBODY)
            env.update({"XDG_RUNTIME_DIR": runtime, "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
            argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--"] + argv
        self.log = open(os.path.join(self.root, "program.log"), "wb")
        began = time.monotonic()
        self.process = self.desktop.spawn(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.desktop.wait_for_window(MAIN, timeout=HANG, process=self.process)
        except (AssertionError, DesktopError):
            self.log.flush()
            with open(os.path.join(self.root, "program.log"), "rb") as log:
                sys.stderr.write(log.read().decode("utf-8", "replace"))
            raise
        took = time.monotonic() - began
        # A box of the first show comes with the window. One that is expected is waited for until
        # it is mapped, for as long as a loaded machine needs; where none is expected, a moment
        # is given to one that should not come.
        connection = open_display(self.desktop.display)
        try:
            box = None
            end = time.monotonic() + (HANG if expect_box else 1.5)
            while box is None and time.monotonic() < end:
                box = find_window(connection, "Tavenor")
                time.sleep(0.05)
        finally:
            connection.close()
        print("%-48s start %.3f s, %s" % (self.name, took, "a box" if box else "no box"))
        if box and self.shots:
            os.makedirs(self.shots, exist_ok=True)
            file_name = "".join(c if c.isalnum() else "-" for c in self.name) + ".png"
            self.desktop.screenshot(os.path.join(self.shots, file_name))
        return took, box is not None

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()

    def names(self, folder, prefix):
        return sorted(name for name in os.listdir(folder) if name.startswith(prefix))

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


SHOTS = None


def run_case(desktop, executable, name, prepare, expect_box, after, as_nobody=False):
    case = Case(desktop, executable, name, as_nobody, SHOTS)
    try:
        prepare(case)
        _took, box = case.start(expect_box)
        case.kill()
        check(box == expect_box, "%s: a box was%s expected" % (name, "" if expect_box else " not"))
        after(case)
    finally:
        case.close()


def write(path, text, mode="w"):
    with open(path, mode) as out:
        out.write(text)


def read(path, mode="r"):
    with open(path, mode) as source:
        return source.read()


def scenario(desktop, executable):
    hundred = 100 << 20

    def nothing(case):
        pass

    run_case(desktop, executable, "a first start", nothing, False,
             lambda c: check(read(c.colour) == "15780518", "the first start leaves Color.dat holding Modrá"))

    def fifos(case):
        os.mkfifo(case.hive)
        os.mkfifo(case.colour)

    def after_fifos(case):
        asides = case.names(case.config, "registry.reg.damaged-")
        check(len(asides) == 1 and stat.S_ISFIFO(os.lstat(os.path.join(case.config, asides[0])).st_mode),
              "the hive's FIFO is set aside: %s" % asides)
        check(stat.S_ISREG(os.lstat(case.hive).st_mode), "and a fresh hive begun")
        check(stat.S_ISFIFO(os.lstat(case.colour).st_mode), "Color.dat's FIFO stays")

    run_case(desktop, executable, "FIFOs in place of both files", fifos, True, after_fifos)

    def folders(case):
        os.mkdir(case.hive)
        os.mkdir(case.colour)

    run_case(desktop, executable, "folders in place of both files", folders, False,
             lambda c: check(len(c.names(c.config, "registry.reg.damaged-")) == 1 and os.path.isdir(c.colour),
                             "the hive's folder is set aside, Color.dat's stays"))

    def huge(case):
        write(case.hive, case.hive_text() + '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"Blob"="' + "x" * hundred + '"\n')
        write(case.colour, "7" * hundred)

    def after_huge(case):
        check(os.path.getsize(case.hive) > hundred, "the large hive is kept")
        check(not case.names(case.config, "registry.reg.damaged-"), "and not set aside")

    run_case(desktop, executable, "100 MB hive and 100 MB Color.dat", huge, True, after_huge)

    def links(case):
        dotfiles = os.path.join(case.root, "dotfiles")
        os.mkdir(dotfiles)
        write(os.path.join(dotfiles, "registry.reg"), case.hive_text())
        write(os.path.join(dotfiles, "Color.dat"), "12639424")
        os.symlink(os.path.join(dotfiles, "registry.reg"), case.hive)
        os.symlink(os.path.join(dotfiles, "Color.dat"), case.colour)

    run_case(desktop, executable, "both files links to files elsewhere", links, False,
             lambda c: check(os.path.islink(c.hive) and os.path.islink(c.colour), "the links stay"))

    def dangling(case):
        elsewhere = os.path.join(case.root, "elsewhere")
        os.mkdir(elsewhere)
        os.symlink(os.path.join(elsewhere, "registry.reg"), case.hive)
        os.symlink(os.path.join(elsewhere, "Color.dat"), case.colour)

    def after_dangling(case):
        check(os.listdir(os.path.join(case.root, "elsewhere")) == [], "nothing is created where the links point")

    run_case(desktop, executable, "both files links that point nowhere", dangling, False, after_dangling)

    def planted(case):
        write(case.hive, case.hive_text())
        victim = os.path.join(case.root, "victim")
        write(victim, "precious")
        for name in (case.colour + ".tmp-1", case.hive + ".tmp-XXXXXX"):
            os.symlink(victim, name)

    run_case(desktop, executable, "links planted under temporary names", planted, False,
             lambda c: check(read(os.path.join(c.root, "victim")) == "precious", "the planted links' target is untouched"))

    def no_line_end(case):
        write(case.hive, case.hive_text().rstrip("\n"))

    def utf16(case):
        write(case.hive, b"\xff\xfe" + case.hive_text().encode("utf-16-le"), "wb")

    def not_set_aside(case):
        check(not case.names(case.config, "registry.reg.damaged-"), "the hive is not set aside")

    run_case(desktop, executable, "a hive without its last line end", no_line_end, False, not_set_aside)
    run_case(desktop, executable, "a hive in UTF-16 with its byte-order mark", utf16, False, not_set_aside)

    if os.geteuid() == 0 and shutil.which("setpriv"):
        def unreadable(case):
            write(case.hive, case.hive_text())
            os.chmod(case.hive, 0o200)

        def after_unreadable(case):
            not_set_aside(case)
            os.chmod(case.hive, 0o600)
            check(read(case.hive) == case.hive_text(), "the unreadable hive is left as it was")

        run_case(desktop, executable, "an unreadable hive (unprivileged user)", unreadable, False, after_unreadable,
                 as_nobody=True)
    else:
        print("the unreadable hive is not tried: it needs root to become an unprivileged user")


def main():
    global SHOTS
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    executable = sys.argv[1]
    SHOTS = sys.argv[2] if len(sys.argv) == 3 else None
    try:
        desktop = VirtualDesktop().start()
    except (DesktopError, OSError) as failure:
        print("skipped: no virtual desktop here: %s" % failure)
        return 77
    try:
        scenario(desktop, executable)
        print("all stored-file cases passed")
        return 0
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Two starts of the Windows program under wine, as a user makes them:

    single_copy_test.py BUILD_DIR

runs on a virtual desktop (scripts/build-windows.sh starts one: Xvfb and a tray host) in a wine
prefix of its own, made here and removed at the end (its wineserver stopped first, for that
prefix only). The program runs portable from a folder of the user's.

- `tavenor.exe --version` and `--help` print on the console and start nothing else; without a
  console, the answer is a box;
- tavenor.exe started twice: one process, one tray icon; the first copy's window, hidden in the
  tray, comes back restored and in front; the later start ends at once with status 0;
- a first copy that does not answer (stopped): the later start says so in a box, after about
  5 s, and ends with status 1;
- a saved power alarm and two starts: the alarm fires once, and the Run value that starts the
  program at login is there while the alarm is pending and gone after it fired. The program here is
  tavenor_recording_power.exe, tavenor.exe's entry point with stand-in power calls that write each
  call to a file instead of making it;
- two starts at the same instant, twenty times, with a saved power alarm: the later start ends with
  status 0, the first copy's window is whole (every field filled, no box) and its Run value is
  written, one process and one tray icon.

Programs are started by argument vector only.
"""

import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import virtual_desktop  # noqa: E402

WINE = "/usr/lib/wine/wine64" if os.path.exists("/usr/lib/wine/wine64") else shutil.which("wine64") or "wine"
WINESERVER = "/usr/lib/wine/wineserver" if os.path.exists("/usr/lib/wine/wineserver") else "wineserver"
CAPTION = "Tavenor 1.0 CZ"
SILENT = ("Tavenor: program už v tomto sezení běží, ale neodpovídá.\n\nUkončete běžící Tavenor ve Správci úloh "
          "(Ctrl+Shift+Esc, proces „tavenor.exe“) a spusťte jej znovu.")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class Wine:
    def __init__(self, build_dir):
        self.build_dir = build_dir
        self.prefix = tempfile.mkdtemp(prefix="tavenor-single-wine.")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        self.probe = os.path.join(build_dir, "tests", "window_probe.exe")
        self.close_window = os.path.join(build_dir, "tests", "close_window.exe")

    def run(self, *args, timeout=60, env=None):
        done = subprocess.run([WINE, *args], env=env or self.env, stdin=subprocess.DEVNULL, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return done.returncode, done.stdout.decode("utf-8", "replace").strip()

    def start(self, program, env=None):
        return subprocess.Popen([WINE, program], env=env or self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def setup(self):
        subprocess.run([WINE, "wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)
        # Wine draws the frames itself: there is no window manager on the virtual desktop.
        for value in ("Managed", "Decorated"):
            self.run("reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", value, "/t", "REG_SZ", "/d", "N", "/f")
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=300)

    def program_folder(self, name):
        """A portable copy of the program in a folder of the user's; its Windows path."""
        folder = os.path.join(self.prefix, "drive_c", "users", "Public", name)
        os.makedirs(folder)
        for exe in ("tavenor.exe", "tavenor.com", "tavenor_recording_power.exe"):
            shutil.copy(os.path.join(self.build_dir, exe), folder)
        shutil.copy(os.path.join(self.build_dir, "names.dat"), folder)
        for data in ("bmp", "glyphs"):
            if os.path.isdir(os.path.join(self.build_dir, data)):
                shutil.copytree(os.path.join(self.build_dir, data), os.path.join(folder, data))
        return "C:\\users\\Public\\" + name

    def state(self):
        """The main window's state as the probe reads it: a dict, or None without the window."""
        status, out = self.run(self.probe, "state", CAPTION)
        if status != 0:
            return None
        return dict((key, int(value)) for key, value in (item.split("=") for item in out.split()))

    def wait_state(self, what, predicate, timeout=20):
        last = [None]

        def probe():
            last[0] = self.state()
            return last[0] is not None and predicate(last[0])
        try:
            virtual_desktop.wait_for(what, probe, timeout, 0.3)
            return last[0]
        except AssertionError:
            print("     seen: %s" % last[0])
            return None

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=60)
        shutil.rmtree(self.prefix, ignore_errors=True)


def tray_icons(connection):
    """How many icons the tray host holds: wine docks each into the host's panel as a window of
    its own (of explorer.exe, which runs wine's notification area)."""
    from Xlib import X
    count = 0

    def walk(window, in_panel):
        nonlocal count
        try:
            for child in window.query_tree().children:
                wm_class = child.get_wm_class()
                if in_panel and wm_class and wm_class[0] == "explorer.exe" and \
                        child.get_attributes().map_state == X.IsViewable:
                    count += 1
                walk(child, in_panel or wm_class == ("panel", "trayer"))
        except Exception:  # a window went while it was looked at
            pass
    walk(connection.screen().root, False)
    return count


def wait_until_ended(process, timeout):
    try:
        process.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        return False


def two_starts(wine, folder, connection):
    print("== tavenor.exe started twice ==")
    before = tray_icons(connection)
    first = wine.start(folder + "\\tavenor.exe")
    try:
        shown = wine.wait_state("the first copy's window", lambda s: s["visible"] == 1)
        check(shown is not None, "the first start shows its window")
        try:
            virtual_desktop.wait_for("its tray icon", lambda: tray_icons(connection) == before + 1, 15)
        except AssertionError:
            pass
        check(tray_icons(connection) == before + 1, "and puts one icon into the tray")

        wine.run(wine.probe, "minimize", CAPTION)
        check(wine.wait_state("the window hidden in the tray", lambda s: s["visible"] == 0) is not None,
              "minimized, the window hides in the tray")

        started = time.monotonic()
        status, _ = wine.run(folder + "\\tavenor.exe", timeout=30)
        took = time.monotonic() - started
        check(status == 0, "the second start ends with status 0 (it was %d)" % status)
        check(took < 5, "and at once (%.1f s)" % took)
        back = wine.wait_state("the first copy's window back", lambda s: s["visible"] == 1, 10)
        check(back is not None and back["iconic"] == 0, "the first copy's window is back, restored")
        check(back is not None and back["foreground"] == 1, "and in front")
        check(back is not None and back["processes"] == 1, "one process runs (%s)" % (back and back["processes"]))
        check(tray_icons(connection) == before + 1, "one tray icon (%d)" % (tray_icons(connection) - before))
        check(first.poll() is None, "the first copy runs on")
    finally:
        status, _ = wine.run(wine.close_window, CAPTION, "30")
        check(status == 0 and wait_until_ended(first, 30), "the first copy ends by its close box")
        if first.poll() is None:
            first.kill()


def silent_first_copy(wine, folder):
    print("== a first copy that does not answer ==")
    first = wine.start(folder + "\\tavenor.exe")
    try:
        check(wine.wait_state("the first copy's window", lambda s: s["visible"] == 1) is not None,
              "the first copy shows its window")
        os.kill(first.pid, signal.SIGSTOP)
        started = time.monotonic()
        later = wine.start(folder + "\\tavenor.exe")
        status, text = wine.run(wine.probe, "box", "Tavenor", "30")
        waited = time.monotonic() - started
        text = text.replace("\r\n", "\n")
        check(status == 0 and text == SILENT, "the later start says so in a box: %r" % text)
        check(4.5 <= waited < 15, "after the first copy's time to answer (%.1f s)" % waited)
        check(wait_until_ended(later, 20) and later.returncode == 1,
              "and ends with status 1 (%s)" % later.returncode)
    finally:
        os.kill(first.pid, signal.SIGCONT)
        wine.run(wine.close_window, CAPTION, "30")
        if not wait_until_ended(first, 30):
            first.kill()


def help_and_version(wine, folder):
    print("== --help and --version ==")
    program = folder + "\\tavenor.exe"
    status, out = wine.run(program, "--version")
    check(status == 0 and out == "Tavenor 1.0", "`wine tavenor.exe --version` prints on the console: %r" % out)
    status, out = wine.run(program, "--help")
    check(status == 0 and out.startswith("Použití: tavenor ") and "--version" in out,
          "and --help its help: %r" % out.splitlines()[:1])
    _, copies = wine.run(wine.probe, "processes", "tavenor")
    check(copies == "0", "nothing else starts (%s copies run)" % copies)
    # Without any standard output and without a console to attach to, the answer is a box.
    quiet = subprocess.Popen([WINE, program, "--version"], env=wine.env, stdin=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=lambda: os.close(1))
    status, text = wine.run(wine.probe, "box", "Tavenor", "30")
    check(status == 0 and text == "Tavenor 1.0", "without a console the version is shown in a box: %r" % text)
    check(wait_until_ended(quiet, 20) and quiet.returncode == 0, "and the start ends with status 0")


def ole_date(moment):
    """A local time as the registry keeps it: days since 30.12.1899, the day's fraction after."""
    return (moment - datetime(1899, 12, 30)).total_seconds() / 86400.0


def reg_binary(value):
    return "hex:" + ",".join("%02x" % byte for byte in struct.pack("<d", value))


def run_value(wine):
    """The start at login as the registry holds it: the value "Tavenor" under the user's Run key, or
    None."""
    status, out = wine.run("reg", "query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v",
                           "Tavenor")
    if status != 0:
        return None
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == "Tavenor":
            return parts[2]
    return None


def save_power_alarm(wine, alarm_at, now):
    """A budík to power off at `alarm_at`, as the program keeps it in the registry."""
    user = pwd.getpwuid(os.getuid()).pw_name
    reg_file = os.path.join(wine.prefix, "drive_c", "alarm.reg")
    with open(reg_file, "w", encoding="ascii", newline="\r\n") as out:
        out.write("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\%s]\n" % user)
        out.write('"Alarm"=dword:00000001\n"BUpozorneni"=dword:00000000\n"Vcas"=dword:00000001\n')
        out.write('"Zprava"=""\n"Zvuk upozorneni"=""\n"Zvuk alarmu"=""\n')
        out.write('"Kdy"=%s\n"Start"=%s\n"Upozorneni"=%s\n' % (reg_binary(ole_date(alarm_at)),
                                                           reg_binary(ole_date(now)), reg_binary(0.0)))
        out.write('"Typ"=dword:00000004\n\n')
    check(wine.run("regedit", "/s", "C:\\alarm.reg")[0] == 0, "the saved alarm is in the registry")
    subprocess.run([WINESERVER, "-w"], env=wine.env, timeout=60)


def saved_power_alarm(wine, folder):
    print("== a saved power alarm and two starts ==")
    # A budík to power off in 15 s, as the program keeps it; the instant is the wine clock's
    # local time, taken now, so the test holds on any day.
    now = datetime.now()
    alarm_at = now + timedelta(seconds=15)
    save_power_alarm(wine, alarm_at, now)

    log = os.path.join(wine.prefix, "drive_c", "power.log")
    env = dict(wine.env, TAVENOR_POWER_LOG="C:\\power.log")
    program = folder + "\\tavenor_recording_power.exe"
    first = wine.start(program, env)
    try:
        virtual_desktop.wait_for("the first copy", lambda: wine.state() is not None, 20, 0.3)
        # The restored alarm is pending: the next login is to start this executable.
        value = run_value(wine)
        print("     the Run value while the saved alarm is pending: %s" % value)
        check(value == '"%s"' % program, "the Run value holds the quoted executable (%s)" % value)
        status, _ = wine.run(program, env=env, timeout=30)
        check(status == 0, "the second start hands over and ends (status %d)" % status)
        _, copies = wine.run(wine.probe, "processes", "tavenor")
        check(copies == "1", "one copy runs (%s)" % copies)
        wait = (alarm_at - datetime.now()).total_seconds() + 8
        time.sleep(max(wait, 0))
        calls = open(log).read().splitlines() if os.path.exists(log) else []
        check(calls == ["ExitWindowsEx 12"], "the power alarm fired once, as power off: %s" % calls)
        check(run_value(wine) is None, "the fired alarm took the Run value back")
    finally:
        wine.run(wine.close_window, CAPTION, "30")
        if not wait_until_ended(first, 30):
            first.kill()


def edit_texts(wine):
    status, out = wine.run(wine.probe, "text", CAPTION)
    return out.splitlines() if status == 0 else None


def simultaneous_starts(wine, folder, connection, rounds=20):
    print("== two starts at the same instant, %d times ==" % rounds)
    # A saved power budík two hours ahead: the first copy restores it at its start-up and writes
    # the Run value for it; it never fires during the test.
    now = datetime.now()
    save_power_alarm(wine, now + timedelta(hours=2), now)
    env = dict(wine.env, TAVENOR_POWER_LOG="C:\\power.log")
    program = folder + "\\tavenor_recording_power.exe"
    before = tray_icons(connection)

    # A lone start shows what a whole window holds: every field filled.
    lone = wine.start(program, env)
    wine.wait_state("a lone copy's window", lambda s: s["visible"] == 1)
    whole = edit_texts(wine)
    wine.run(wine.close_window, CAPTION, "30")
    if not wait_until_ended(lone, 30):
        lone.kill()
    filled = [at for at, text in enumerate(whole or []) if text]
    check(len(filled) >= 6, "a lone start fills its fields, the time's and the date's among them (%s)" % whole)

    problems = {"second start's status": [], "window": [], "fields": [], "box": [], "Run value": [],
                "one process": [], "tray icon": [], "end": []}
    for round_ in range(1, rounds + 1):
        wine.run("reg", "delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Tavenor",
                 "/f")
        starts = [wine.start(program, env), wine.start(program, env)]
        first = None
        try:
            # The later start of the two ends; the other is the first copy and runs on.
            try:
                virtual_desktop.wait_for("one of the two starts to end",
                                         lambda: any(p.poll() is not None for p in starts), 30, 0.1)
            except AssertionError:
                pass
            ended = [p for p in starts if p.poll() is not None]
            running = [p for p in starts if p.poll() is None]
            if len(ended) != 1 or ended[0].returncode != 0:
                problems["second start's status"].append((round_, [p.returncode for p in starts]))
            first = running[0] if running else None
            shown = wine.wait_state("the first copy's window", lambda s: s["visible"] == 1, 20)
            if shown is None:
                problems["window"].append(round_)
            elif shown["processes"] != 1:
                problems["one process"].append((round_, shown["processes"]))
            fields = edit_texts(wine)
            if whole is None or fields is None or len(fields) != len(whole) or not all(fields[at] for at in filled):
                problems["fields"].append((round_, fields))
            if wine.run(wine.probe, "box", "Tavenor", "0")[0] == 0:
                problems["box"].append(round_)
            try:
                virtual_desktop.wait_for("the Run value", lambda: run_value(wine) == '"%s"' % program, 10, 0.3)
            except AssertionError:
                problems["Run value"].append((round_, run_value(wine)))
            try:
                virtual_desktop.wait_for("one tray icon", lambda: tray_icons(connection) == before + 1, 10, 0.3)
            except AssertionError:
                problems["tray icon"].append((round_, tray_icons(connection) - before))
        finally:
            wine.run(wine.close_window, CAPTION, "30")
            for p in starts:
                if not wait_until_ended(p, 30):
                    p.kill()
                    problems["end"].append(round_)
    check(not problems["second start's status"],
          "every second start ends with status 0 (rounds, statuses: %s)" % problems["second start's status"])
    check(not problems["window"], "the first copy shows its window (not in rounds %s)" % problems["window"])
    check(not problems["one process"], "one copy runs (rounds, copies: %s)" % problems["one process"])
    check(not problems["fields"], "the first copy's window is whole, every field filled (%s)" % problems["fields"])
    check(not problems["box"], "no box appears (rounds %s)" % problems["box"])
    check(not problems["Run value"], "the Run value is written for the saved alarm (%s)" % problems["Run value"])
    check(not problems["tray icon"], "one tray icon (rounds, icons: %s)" % problems["tray icon"])
    check(not problems["end"], "the first copy ends by its close box (not in rounds %s)" % problems["end"])
    wine.run("reg", "delete", "HKLM\\SOFTWARE\\Orvelin\\Tavenor", "/f")
    wine.run("reg", "delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Tavenor", "/f")


def main():
    build_dir = os.path.abspath(sys.argv[1])
    wine = Wine(build_dir)
    try:
        wine.setup()
        folder = wine.program_folder("Tavenor")
        connection = virtual_desktop.open_display(os.environ["DISPLAY"])
        help_and_version(wine, folder)
        two_starts(wine, folder, connection)
        silent_first_copy(wine, folder)
        saved_power_alarm(wine, folder)
        simultaneous_starts(wine, folder, connection)
    finally:
        wine.close()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("two starts of the Windows program: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

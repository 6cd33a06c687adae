#!/usr/bin/python3
"""Tavenor from a script, end to end: the command line as a client of the running program on the
session bus, on a throw-away desktop. The program runs on a clock set to Tuesday 12 January 2027
at 10:00, Czech time, so that what is "in the past" does not depend on the day the test runs;
the command lines themselves read no clock.

With no copy running, --stav and --zrusit start nothing; an arming starts the program and hands
it the request. Then, while that copy runs: a five-second kitchen timer with a message, --stav
before it fires, the message window with the message about five seconds later; --zrusit cancels
another timer; an alarm clock in the past is refused on standard error with exit status 1, no box
in the window, and the armed alarm unchanged; a wrong command line gives status 2. busctl shows
the interface, and what the running program offers is what data/cz.orvelin.Tavenor1.xml says;
the README's busctl recipe for administrators arms, shows and cancels a budík.
The first arming comes from a caller that blocks SIGTERM, SIGHUP and SIGINT and ignores the last
two: the program it starts blocks and ignores none of them, runs in /, and at the end SIGTERM
ends it through its close, which stores the budík.

    /usr/bin/python3 tests/e2e/command_line_test.py <tavenor executable> <output folder>

Exit status 0 on success, 77 when faketime or the accessibility layer is missing here (ctest
reports it as skipped), 1 on a failure.
"""

import os
import pty
import signal
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for  # noqa: E402
from program_test import check  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
FAKE_START = "2027-01-12 10:00:00"
NAME = "cz.orvelin.Tavenor"
OBJECT = "/cz/orvelin/Tavenor"
INTERFACE = "cz.orvelin.Tavenor1"
INTERFACE_XML = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", INTERFACE + ".xml")
NOTHING = "Žádný alarm není nastaven.\n"
ENDING_COPY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ending_copy.py")


class CommandLine:
    def __init__(self, desktop, executable):
        self.desktop = desktop
        self.executable = executable
        # What the program needs when a command line starts it: the accessibility layer, the
        # display and the desktop's clock, which the started program inherits. The command line
        # itself reads no clock.
        env = dict(desktop.env)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1"})
        self.env = desktop.clock.environment(env)

    def run(self, *arguments, timeout=60, **kwargs):
        argv = [self.executable] + list(arguments)
        started = time.monotonic()
        done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=timeout, **kwargs)
        print("$ tavenor %s   [exit %d, %.2f s]" % (" ".join(arguments), done.returncode, time.monotonic() - started))
        for line in (done.stdout + done.stderr).splitlines():
            print("    " + (line if line.isprintable() else ascii(line)))  # the log's reader's terminal obeys none
        return done

    def on_terminal(self, *arguments, timeout=60):
        """What the command line writes to a terminal (a pseudo-terminal as its standard output
        and error), as the bytes the terminal receives, with its exit status."""
        master, slave = pty.openpty()
        try:
            child = subprocess.Popen([self.executable] + list(arguments), env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=slave, stderr=slave)
        finally:
            os.close(slave)
        received = b""
        try:
            while True:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's other end is closed: all is read
                    break
                if not chunk:
                    break
                received += chunk
        finally:
            os.close(master)
        status = child.wait(timeout=timeout)
        print("$ tavenor %s   [on a terminal, exit %d]" % (" ".join(arguments), status))
        for line in received.decode("utf-8", "replace").splitlines():
            print("    " + (line if line.isprintable() else ascii(line)))
        return status, received

    def expect(self, arguments, status, out=None, err="", out_has=()):
        done = self.run(*arguments)
        check(done.returncode == status, "tavenor %s: exit status %d, not %d" % (" ".join(arguments), done.returncode, status))
        if out is not None:
            check(done.stdout == out, "tavenor %s printed %r, not %r" % (" ".join(arguments), done.stdout, out))
        for text in out_has:
            check(text in done.stdout, "tavenor %s printed %r, without %r" % (" ".join(arguments), done.stdout, text))
        if err is not None:
            check(done.stderr == err, "tavenor %s said %r on standard error, not %r" % (" ".join(arguments), done.stderr, err))
        return done


def bus(desktop, *arguments):
    return subprocess.run(["busctl", "--user"] + list(arguments), env=desktop.env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=20)


def name_owner_pid(desktop):
    done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", NAME],
                          env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=20)
    if done.returncode != 0:
        return None
    return int(done.stdout.strip().strip("(),").split()[-1])


def members(interface):
    """Each method and signal of an introspected interface with the types and directions of its
    arguments; the names of the arguments and Qt's annotations are left out."""
    found = set()
    for member in interface:
        if member.tag not in ("method", "signal"):
            continue
        args = tuple((arg.get("type"), arg.get("direction", "out" if member.tag == "signal" else "in"))
                     for arg in member if arg.tag == "arg")
        found.add((member.tag, member.get("name"), tuple(sorted(args))))
    return found


def check_interface(desktop):
    listed = bus(desktop, "introspect", NAME, OBJECT)
    print(listed.stdout)
    check(listed.returncode == 0, "busctl introspect failed: %s" % listed.stderr)
    for line in (INTERFACE, ".Arm", ".Cancel", ".Status", ".AlarmChanged"):
        check(any(row.split()[:1] == [line] for row in listed.stdout.splitlines()), "busctl lists %s" % line)
    xml = bus(desktop, "introspect", "--xml-interface", NAME, OBJECT)
    offered = next(i for i in ElementTree.fromstring(xml.stdout) if i.get("name") == INTERFACE)
    published = next(i for i in ElementTree.parse(INTERFACE_XML).getroot() if i.get("name") == INTERFACE)
    check(members(offered) == members(published),
          "the program offers what data/%s.xml describes:\n offered   %s\n published %s"
          % (INTERFACE, sorted(members(offered)), sorted(members(published))))


def gdbus_call(desktop, method, *arguments):
    return subprocess.run(["gdbus", "call", "--session", "--dest", NAME, "--object-path", OBJECT, "--method",
                           INTERFACE + "." + method, *arguments], env=desktop.env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=20)


class SignalMonitor:
    """dbus-monitor listening to the interface's signals, its output read as it comes. A mark is
    a signal of the interface's that this test sends itself: once the monitor has printed it,
    the monitor is listening, and it has printed every signal the bus passed on before it."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.lines = []
        self.marks = 0
        self.process = subprocess.Popen(["dbus-monitor", "--session", "type='signal',interface='%s'" % INTERFACE],
                                        env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=lambda: self.lines.extend(iter(self.process.stdout.readline, "")),
                                       daemon=True)
        self.reader.start()

    def mark(self):
        """Sends a mark again and again until the monitor has printed one; returns once it has."""
        self.marks += 1
        member = "member=TestMark%d" % self.marks

        def printed():
            if self.process.poll() is not None:
                raise AssertionError("dbus-monitor ended with status %s" % self.process.returncode)
            if any(member in line for line in list(self.lines)):
                return True
            subprocess.run(["gdbus", "emit", "--session", "--object-path", "/cz/orvelin/TavenorTest", "--signal",
                            "%s.TestMark%d" % (INTERFACE, self.marks)], env=self.desktop.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
            return False

        wait_for("dbus-monitor to print the test's mark", printed, 30, interval=0.1)

    def count(self, member):
        return sum("member=%s" % member in line for line in list(self.lines))

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.reader.join(10)


def check_bus_calls(desktop, tavenor):
    """The interface as a script other than the command line uses it: its errors, and the signal."""
    monitor = SignalMonitor(desktop)
    try:
        monitor.mark()
        wrong = gdbus_call(desktop, "Arm", "{'minutka': <int64 5>}")
        print("gdbus Arm {'minutka': <int64 5>}: " + wrong.stderr.strip())
        check(wrong.returncode != 0 and "org.freedesktop.DBus.Error.InvalidArgs: hodnota --minutka musí být text"
              in wrong.stderr, "a value that is not a string is InvalidArgs")
        refused = gdbus_call(desktop, "Arm", "{'budik': <'0:00'>, 'datum': <'1.1.2020'>}")
        print("gdbus Arm {'budik': <'0:00'>, 'datum': <'1.1.2020'>}: " + refused.stderr.strip())
        check(refused.returncode != 0 and "cz.orvelin.Tavenor1.Error.Refused: Špatně zadaný čas alarmu!"
              in refused.stderr, "a refusal is cz.orvelin.Tavenor1.Error.Refused with the Czech reason")
        armed = gdbus_call(desktop, "Arm", "{'minutka': <'2h'>, 'akce': <'uspat'>}")
        print("gdbus Arm {'minutka': <'2h'>, 'akce': <'uspat'>}: " + armed.stdout.strip())
        check(armed.returncode == 0 and "'akce': <'uspat'>" in armed.stdout and "'nastaven': <true>" in armed.stdout
              and "'zbyva': <int64 7200>" in armed.stdout, "Arm gives the armed alarm")
        status = gdbus_call(desktop, "Status")
        check("'druh': <'minutka'>" in status.stdout, "Status gives it too: %s" % status.stdout.strip())
        cancelled = gdbus_call(desktop, "Cancel")
        print("gdbus Cancel: " + cancelled.stdout.strip())
        check(cancelled.stdout.strip() == "({'zruseno': <true>},)", "Cancel says it cancelled one")
        # The program sends its signal before it answers the call: a mark sent now comes after it.
        monitor.mark()
    finally:
        monitor.close()
    signals = monitor.count("AlarmChanged")
    print("AlarmChanged heard %d times" % signals)
    check(signals == 2, "AlarmChanged comes for the arming and the cancel, not for the refusals: %d" % signals)
    tavenor.expect(["--stav"], 1, out=NOTHING)


def check_admin_recipe(desktop, tavenor):
    """The README's recipe for administrators, as busctl calls it in each user's session (here
    without --machine, which needs a real login session): a power-off budík at 22:00 with ten
    minutes' warning, every working day, then its status and its cancel."""
    arm = ["call", NAME, OBJECT, INTERFACE, "Arm", "a{sv}", "4", "budik", "s", "22:00", "akce", "s", "vypnout",
           "upozornit", "s", "10m", "opakovat", "s", "pracovni-dny"]
    armed = bus(desktop, *arm)
    print("busctl --user " + " ".join(arm) + ": " + (armed.stdout.strip() or armed.stderr.strip()))
    check(armed.returncode == 0 and '"akce" s "vypnout"' in armed.stdout and '"kdy" s "12.1.2027 22:00:00"' in armed.stdout
          and '"opakovat" s "pracovni-dny"' in armed.stdout, "the recipe's busctl Arm arms the power-off budík")
    status = bus(desktop, "call", NAME, OBJECT, INTERFACE, "Status")
    check(status.returncode == 0 and '"nastaven" b true' in status.stdout and '"upozornit" x 600' in status.stdout,
          "busctl Status shows it with its ten minutes' warning: %s" % status.stdout.strip())
    cancelled = bus(desktop, "call", NAME, OBJECT, INTERFACE, "Cancel")
    check(cancelled.stdout.strip() == 'a{sv} 1 "zruseno" b true', "busctl Cancel cancels it: %s" % cancelled.stdout.strip())
    tavenor.expect(["--stav"], 1, out=NOTHING)


# What a caller may hand on to the program it starts: SIGTERM, SIGHUP and SIGINT blocked, and
# SIGHUP and SIGINT ignored, as nohup, a shell's background job or a wrapper in Python leave them.
HELD_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)


def holding_caller():
    signal.pthread_sigmask(signal.SIG_BLOCK, HELD_SIGNALS)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def signal_masks(pid):
    """The process's blocked and ignored signals, as sets of numbers."""
    masks = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            if name in ("SigBlk", "SigIgn"):
                bits = int(value.strip(), 16)
                masks[name] = {number for number in range(1, 65) if bits & (1 << (number - 1))}
    return masks


def ended(pid):
    """Whether the process has ended (gone, or a zombie that nobody has reaped yet)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def hive_text(desktop):
    path = os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg")
    try:
        with open(path, "rb") as hive:
            return hive.read().decode("utf-8", errors="replace")
    except FileNotFoundError:
        return ""


def wait_for_notice(desktop, app, text, timeout):
    notice = desktop.window(app, "Zpráva", timeout=timeout)
    memo = desktop.find(notice, "the message text", lambda a: a is not None and a.getRoleName() == "text")
    wait_for("the message %r" % text, lambda: memo.queryText().getText(0, -1) == text, 5,
             describe=lambda: "it shows %r" % memo.queryText().getText(0, -1))
    return notice


def scenario(desktop, executable):
    tavenor = CommandLine(desktop, executable)
    pid = None
    try:
        # No copy runs: a status and a cancel start nothing.
        tavenor.expect(["--stav"], 1, out=NOTHING)
        tavenor.expect(["--zrusit"], 0, out=NOTHING)
        check(name_owner_pid(desktop) is None, "no program was started")

        # A request that meets no object: a copy that is ending (it has let go of its name before
        # its object) is said to be ending; a program that keeps the name takes no requests.
        for mode, said in (("ending", "program končí a požadavky už nepřijímá."),
                           ("foreign", "program běžící v tomto sezení požadavky z příkazového řádku nepřijímá.")):
            stand_in = subprocess.Popen([sys.executable, ENDING_COPY, mode], env=desktop.env)
            try:
                wait_for("the stand-in (%s) on the bus" % mode, lambda: name_owner_pid(desktop) == stand_in.pid, 15)
                tavenor.expect(["--minutka", "5m"], 1, out="", err="tavenor: %s\n" % said)
            finally:
                stand_in.kill()
                stand_in.wait()
            wait_for("the stand-in gone from the bus", lambda: name_owner_pid(desktop) is None, 15)

        # An arming starts the program, which shows its window and tray and takes the request. The
        # caller blocks and ignores the signals that end the program, and runs in a folder of its
        # own: the program takes neither with it.
        folder = os.path.join(desktop.root, "caller")
        os.mkdir(folder)
        first = tavenor.run("--minutka", "1:00:00", "--zprava", "Spuštěno", preexec_fn=holding_caller, cwd=folder)
        check(first.returncode == 0, "the first arming went through: %r" % first.stderr)
        check(first.stdout.startswith("Alarm je nastaven.\nAlarm: Za určitou dobu (minutka)\n"), first.stdout)
        pid = name_owner_pid(desktop)
        check(pid is not None, "the program runs and owns %s" % NAME)
        masks = signal_masks(pid)
        held = {int(number) for number in HELD_SIGNALS}
        check(not masks["SigBlk"] & held and not masks["SigIgn"] & held,
              "the started program blocks and ignores none of SIGTERM, SIGHUP and SIGINT: %r" % masks)
        check(os.readlink("/proc/%d/cwd" % pid) == "/", "the started program runs in /, not in %s"
              % os.readlink("/proc/%d/cwd" % pid))
        app = desktop.application()
        desktop.gone(app, MAIN, timeout=10)
        check(bus(desktop, "status", NAME).returncode == 0, "the copy stays")

        check_interface(desktop)
        check_bus_calls(desktop, tavenor)
        check_admin_recipe(desktop, tavenor)

        # While the copy runs.
        tavenor.expect(["--minutka", "0:05", "--zprava", "Ahoj"], 0,
                       out_has=("Alarm je nastaven.\n", "Zpráva: Ahoj\n", "Kdy: 12.1.2027 10:"))
        armed = time.monotonic()
        status = tavenor.expect(["--stav"], 0, out_has=("Alarm: Za určitou dobu (minutka)\n", "Akce: Upozornění\n",
                                                         "Zpráva: Ahoj\n", "Zbývá: 0:00:0"))
        check(time.monotonic() - armed < 4, "the status came before the alarm fired")
        notice = wait_for_notice(desktop, app, "Ahoj", timeout=20)
        fired_after = time.monotonic() - armed
        shot = desktop.screenshot("Zpráva", "command-line-notice.png")
        print("the message window showed \"Ahoj\" %.1f s after the arming; %s" % (fired_after, shot))
        check(3.5 <= fired_after <= 9, "the five-second timer fired after %.1f s" % fired_after)
        desktop.press(desktop.by_name(notice, "OK", "push button"))
        tavenor.expect(["--stav"], 1, out=NOTHING)

        # --zrusit cancels another one.
        tavenor.expect(["--minutka", "10m", "--akce", "vypnout"], 0, out_has=("Akce: Vypnutí počítače\n",))
        tavenor.expect(["--zrusit"], 0, out="Alarm byl zrušen.\n")
        tavenor.expect(["--stav"], 1, out=NOTHING)

        # An alarm clock in the past is refused; the armed alarm stays as it was, and no box opens.
        tavenor.expect(["--budik", "11:30", "--zprava", "Drží"], 0, out_has=("Kdy: 12.1.2027 11:30:00\n",))
        before = tavenor.expect(["--stav"], 0).stdout
        past = "tavenor: Špatně zadaný čas alarmu!\n  9:00 dnes už bylo; zítra je --datum 13.1.2027\n"
        tavenor.expect(["--budik", "9:00", "--zprava", "Jiná"], 1, out="", err=past)
        tavenor.expect(["--budik", "9:00", "--datum", "12.1.2027"], 1, out="", err=past)
        after = tavenor.expect(["--stav"], 0, out_has=("Zpráva: Drží\n", "Kdy: 12.1.2027 11:30:00\n")).stdout
        check(before.split("Zbývá")[0] == after.split("Zbývá")[0], "the running copy is unchanged:\n%s\n%s" % (before, after))
        time.sleep(1)
        boxes = [app.getChildAtIndex(i) for i in range(app.childCount)]
        shown = [w.name for w in boxes if w is not None and desktop.showing(w)]
        check(shown == [], "no window or box opened for the refusal: %r" % shown)

        # A wrong command line asks nothing.
        wrong = tavenor.expect(["--minutka", "5m", "--budik", "7:00"], 2, out="", err=None)
        check(wrong.stderr.startswith("tavenor: --budik a --minutka nelze zadat zároveň\nPoužití: tavenor "), wrong.stderr)
        tavenor.expect(["--stav"], 0, out_has=("Zpráva: Drží\n",))

        # A message's control characters reach a terminal as visible escapes, never as commands
        # (here a window title, a cleared screen and a C1 CSI); a pipe gets the text exactly.
        hostile = "\x1b]0;PWNED\x07\x1b[2J\u009b2J"
        tavenor.expect(["--minutka", "5m", "--zprava", hostile], 0, out_has=("Zpráva: " + hostile + "\n",))
        tavenor.expect(["--stav"], 0, out_has=("Zpráva: " + hostile + "\n",))
        status, shown = tavenor.on_terminal("--stav")
        check(status == 0, "--stav on a terminal: exit status %d" % status)
        check("Zpráva: \\e]0;PWNED\\x07\\e[2J\\u009b2J\r\n".encode() in shown,
              "the terminal is shown the escapes: %r" % shown)
        check(b"\x1b" not in shown and b"\x07" not in shown and "\u009b".encode() not in shown,
              "no control character reaches the terminal: %r" % shown)

        # SIGTERM ends the program that the holding caller started, as the tray's "Konec" does: the
        # close stores the budík again (the hive is removed first, so what is there is the close's).
        tavenor.expect(["--budik", "11:30", "--zprava", "Drží"], 0, out_has=("Kdy: 12.1.2027 11:30:00\n",))
        os.remove(os.path.join(desktop.config_home, "Orvelin", "Tavenor", "registry.reg"))
        os.kill(pid, signal.SIGTERM)
        wait_for("the program to end on SIGTERM", lambda: ended(pid), 20)
        pid = None
        stored = hive_text(desktop)
        check('"Alarm"=dword:00000001' in stored and '"Zprava"="Drží"' in stored,
              "the close on SIGTERM stored the budík:\n%s" % stored)
        print("SIGTERM ended the program started by a caller that blocked it; the budík is stored")
        return [shot]
    finally:
        if pid is not None:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


def main():
    return run_scenario(__doc__, scenario, clock=FAKE_START)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""One copy per session, on the real program. Without a session bus: two copies started together,
40 times, in each of the lock's places (a private runtime folder, no runtime folder, a runtime
folder others may enter, where the lock falls back to the config folder): exactly one runs every
time, the other ends with status 0 having woken it. Beside each pair runs a process that is no
copy of the program (sleep, which SIGUSR1 would end), its number written in the lock file as an
older copy left it: it is never signalled. Where the lock's place holds a FIFO, a link or a
folder, no copy runs, and the reason is said in Czech on standard error.

Then beside a copy on the session bus, on a virtual desktop, with a budík saved through the
command line: later starts with the session bus pointing nowhere, with no runtime folder and no
bus, and with no runtime folder on the bus, each end with status 0 before the budík comes, and
the budík shows one "Zpráva" window, not one for each copy.

    /usr/bin/python3 tests/e2e/copy_lock_test.py <tavenor executable>

The pairs draw on Qt's offscreen platform: the lock does not depend on a display.
Exit status 0 on success, 1 on a failure, 77 when faketime is missing for the budík's part.
"""

import datetime
import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import FIRST_CLOSE_COLOUR, FakeClock, faketime_missing, program_copy  # noqa: E402
from virtual_desktop import VirtualDesktop, open_display, wait_for  # noqa: E402

LOCK = "cz.orvelin.Tavenor.lock"
ROUNDS = 40
PLACES = ("a private runtime folder", "no runtime folder", "a runtime folder others may enter")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def environment(root, place):
    env = dict(os.environ)
    env.update(QT_QPA_PLATFORM="offscreen", HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"),
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(root, "no-bus"))
    runtime = os.path.join(root, "run")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o755 if place == "a runtime folder others may enter" else 0o700)
    if place == "no runtime folder":
        env.pop("XDG_RUNTIME_DIR", None)
    else:
        env["XDG_RUNTIME_DIR"] = runtime
    return env


def end(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def one_pair(executable, root, place):
    env = environment(root, place)
    stranger = subprocess.Popen(["sleep", "60"])
    try:
        # What an older copy left: a number in the lock file, now another process's.
        for folder in (os.path.join(root, "run"), os.path.join(root, "config", "Orvelin", "Tavenor")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
            with open(os.path.join(folder, LOCK), "w") as lock:
                lock.write("%d\n" % stranger.pid)
        copies = [subprocess.Popen([executable], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE) for _ in range(2)]
        try:
            deadline = time.monotonic() + 20
            while all(copy.poll() is None for copy in copies) and time.monotonic() < deadline:
                time.sleep(0.02)
            ended = [copy for copy in copies if copy.poll() is not None]
            check(len(ended) == 1, "one of two copies ends, not %d (%s)" % (len(ended), place))
            time.sleep(0.5)
            running = [copy for copy in copies if copy.poll() is None]
            check(len(running) == 1, "exactly one copy runs, not %d (%s)" % (len(running), place))
            later = ended[0]
            error = later.stderr.read().decode("utf-8", "replace")
            check(later.returncode == 0, "the later start woke the first and ended with 0, not %d: %s"
                  % (later.returncode, error))
            check(stranger.poll() is None, "the process whose number was in the lock file was not signalled")
        finally:
            for copy in copies:
                end(copy)
    finally:
        alive = stranger.poll() is None
        stranger.kill()
        stranger.wait()
    check(alive, "the stranger lived through the pair")


def refused(executable, root, what, plant):
    env = environment(root, "a private runtime folder")
    lock = os.path.join(root, "run", LOCK)
    if os.path.isdir(lock) and not os.path.islink(lock):
        os.rmdir(lock)
    elif os.path.lexists(lock):
        os.remove(lock)
    plant(lock)
    result = subprocess.run([executable], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, timeout=20)
    error = result.stderr.decode("utf-8", "replace")
    check(result.returncode == 1, "with %s in the lock's place the program ends with 1, not %d"
          % (what, result.returncode))
    check("proto se nespustí" in error and ("je " + what) in error, "the reason is said in Czech: %r" % error)
    print("refused with %s: %s" % (what, error.strip()))


NAME = "cz.orvelin.Tavenor"
# The budík's day and the clock the copies beside the bus run on.
FAKE_START = "2027-01-12 10:00:00"
# How long after its arming the budík comes: time enough for the later starts on a loaded machine.
BUDIK_AFTER = 25
LATER_STARTS = (
    ("the session bus pointing nowhere", ("DBUS_SESSION_BUS_ADDRESS",)),
    ("no runtime folder and so no bus", ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")),
    ("no runtime folder, on the bus", ("XDG_RUNTIME_DIR",)),
)


def windows_titled(display, title):
    """The viewable windows of that title on the display, every client's."""
    from Xlib import X
    connection = open_display(display)
    try:
        net_name = connection.intern_atom("_NET_WM_NAME")
        utf8 = connection.intern_atom("UTF8_STRING")
        found = []

        def search(window):
            try:
                name = window.get_full_property(net_name, utf8)
                if window.get_attributes().map_state == X.IsViewable and name and \
                        name.value.decode("utf-8", "replace") == title:
                    found.append(window.id)
                for child in window.query_tree().children:
                    search(child)
            except Exception:  # a window went while it was looked at
                pass

        search(connection.screen().root)
        return found
    finally:
        connection.close()


def status_answers(env):
    """Whether the copy on the bus answers its own interface's Status."""
    done = subprocess.run(["gdbus", "call", "--session", "--dest", NAME, "--object-path", "/cz/orvelin/Tavenor",
                           "--method", "cz.orvelin.Tavenor1.Status"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=20)
    return done.returncode == 0


def budik_fires_once(executable, root):
    clock = FakeClock(FAKE_START)
    home = os.path.join(root, "home")
    os.makedirs(home)
    base = dict(os.environ)
    base.pop("QT_QPA_PLATFORM", None)
    base.update(HOME=home, XDG_CONFIG_HOME=os.path.join(root, "config"), LANG="C.UTF-8")
    with VirtualDesktop("800x600", base) as desktop:
        env = clock.environment(dict(desktop.env))
        log = open(os.path.join(root, "first.log"), "wb")
        first = desktop.spawn([executable], env=env, stdout=log, stderr=subprocess.STDOUT)
        wait_for("the first copy to answer on the bus", lambda: first.poll() is None and status_answers(env), 30)
        when = clock.now() + datetime.timedelta(seconds=BUDIK_AFTER)
        armed = subprocess.run([executable, "--budik", when.strftime("%H:%M:%S"), "--datum",
                                "%d.%d.%d" % (when.day, when.month, when.year), "--zprava", "Jednou"],
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, timeout=60)
        check(armed.returncode == 0, "the budík was armed: %s%s" % (armed.stdout, armed.stderr))
        stored = open(os.path.join(root, "config", "Orvelin", "Tavenor", "registry.reg"), encoding="utf-8").read()
        check('"Zprava"="Jednou"' in stored, "the budík is saved, for every later start to find")
        print("budík saved for %s; the first copy runs on the session bus" % when.strftime("%H:%M:%S"))

        for what, taken_away in LATER_STARTS:
            later_env = dict(env)
            for name in taken_away:
                # A bus that is not there, rather than none: without an address the bus library
                # would start a session bus of its own.
                if name == "DBUS_SESSION_BUS_ADDRESS":
                    later_env[name] = "unix:path=" + os.path.join(root, "no-bus")
                else:
                    later_env.pop(name, None)
            started = time.monotonic()
            later = subprocess.Popen([executable], env=later_env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
            try:
                error = later.communicate(timeout=30)[1].decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                later.kill()
                later.wait()
                raise AssertionError("a start with %s runs beside the first copy" % what)
            check(later.returncode == 0, "a start with %s woke the first copy and ended with 0, not %d: %s"
                  % (what, later.returncode, error))
            print("a start with %s ended with 0 after %d ms" % (what, 1000 * (time.monotonic() - started)))
        check(first.poll() is None, "the first copy still runs")
        left = clock.seconds_until(when)
        check(left > 0, "the later starts all ended before the budík came (%.1f s late)" % -left)

        wait_for("the budík's \"Zpráva\" window", lambda: windows_titled(desktop.display, "Zpráva"), left + 20)
        # A second copy would fire the same saved budík at the same instant: a few seconds show it.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            shown = windows_titled(desktop.display, "Zpráva")
            check(len(shown) == 1, "the budík shows one \"Zpráva\" window, not %d" % len(shown))
            time.sleep(0.2)
        print("the saved budík showed one \"Zpráva\" window")
        first.terminate()
        first.wait(20)
        log.close()


def main(argv):
    with tempfile.TemporaryDirectory(prefix="tavenor-copy-lock-") as root:
        # The copies that lose end at their start: a program of the test's own keeps the empty
        # Color.dat that leaves away from the build tree.
        executable = program_copy(argv[1], os.path.join(root, "program"))
        started = time.monotonic()
        for round_number in range(ROUNDS):
            for place in PLACES:
                one_pair(executable, os.path.join(root, "%s-%d" % (PLACES.index(place), round_number)), place)
        print("%d pairs started together in each of %d places: one copy ran each time, the stranger never signalled"
              " (%.1f s)" % (ROUNDS, len(PLACES), time.monotonic() - started))
        plants = [
            ("roura (FIFO)", os.mkfifo),
            ("odkaz", lambda path: os.symlink(os.path.join(root, "elsewhere"), path)),
            ("složka", os.mkdir),
        ]
        for what, plant in plants:
            refused(executable, os.path.join(root, "refused"), what, plant)
        check(not os.path.exists(os.path.join(root, "elsewhere")), "nothing was made through the link")

        if faketime_missing():
            print("SKIPPED: the budík beside a copy on the bus needs faketime")
            return 77
        beside = os.path.join(root, "beside-the-bus")
        program = program_copy(argv[1], os.path.join(beside, "program"))
        with open(os.path.join(beside, "program", "Color.dat"), "w") as colour:
            colour.write(str(FIRST_CLOSE_COLOUR))
        budik_fires_once(program, beside)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception:
        traceback.print_exc()
        sys.exit(1)

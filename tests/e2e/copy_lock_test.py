#!/usr/bin/python3
"""One copy per session without a session bus, on the real program: two copies started together,
40 times, in each of the lock's places (a private runtime folder, no runtime folder, a runtime
folder others may enter, where the lock falls back to the config folder): exactly one runs every
time, the other ends with status 0 having woken it. Beside each pair runs a process that is no
copy of the program (sleep, which SIGUSR1 would end), its number written in the lock file as an
older copy left it: it is never signalled. Where the lock's place holds a FIFO, a link or a
folder, no copy runs, and the reason is said in Czech on standard error.

    /usr/bin/python3 tests/e2e/copy_lock_test.py <tavenor executable>

The copies draw on Qt's offscreen platform: the lock does not depend on a display.
Exit status 0 on success, 1 on a failure.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import program_copy  # noqa: E402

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
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception:
        traceback.print_exc()
        sys.exit(1)

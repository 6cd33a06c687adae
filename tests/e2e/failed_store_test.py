#!/usr/bin/python3
"""The real Tavenor program arming an alarm where its config folder cannot take the store: the
folder is a small file system of its own (tmpfs), once full and once read-only.

- full: an earlier alarm is stored; the disk fills up; a new alarm is armed. The program says in a
  box of its own that the alarm is armed but could not be saved, and why. The earlier alarm was
  turned off in place, so after a SIGKILL the next start does not bring it back (it would fire
  within the test's wait).
- read-only: the same, on a file system remounted read-only, armed from the command line: the
  command line is answered at once (exit 0, armed, and on standard error that it was not saved),
  and the box comes after the answer; it also says that the earlier saved alarm may come back at
  the next start. While the box is open an arming from the command line is not carried out (it is
  told the program waits for the user), and a status is answered.

    /usr/bin/python3 tests/e2e/failed_store_test.py <tavenor> <screenshot folder>

Mounting needs root: the test runs itself again in a mount namespace of its own (unshare), so its
mounts end with it. Exit status 0 on success, 77 when it cannot mount here or the accessibility
layer cannot start, 1 on a failure.
"""

import datetime
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import run_scenario, wait_for  # noqa: E402
from program_test import arm_clock_alarm, shown_now  # noqa: E402
from session_test import hive_text, start_main  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
EARLIER_LEAD = 45  # seconds from arming to the earlier alarm: a start that restored it would fire it


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def state_folder(desktop):
    return os.path.join(desktop.config_home, "Orvelin", "Tavenor")


def mount_small_folder(desktop):
    folder = state_folder(desktop)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", folder], check=True)
    return folder


def unmount(folder):
    subprocess.run(["umount", "-l", folder], check=False)


def fill(folder):
    """Writes a file until the file system takes no more."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
        try:
            while True:
                filler.write(b"\0" * 4096)
        except OSError:
            pass
    probe = os.path.join(folder, "probe")
    try:
        with open(probe, "wb", buffering=0) as extra:
            extra.write(b"x" * 4096)
        raise AssertionError("the small file system is not full")
    except OSError:
        pass
    finally:
        if os.path.exists(probe):
            os.remove(probe)


def command_line(desktop, executable, *arguments):
    """The program's command line, a client of the running copy; the answer with the time it took."""
    started = time.monotonic()
    done = subprocess.run([executable] + list(arguments), env=desktop.env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    done.took = time.monotonic() - started
    print("$ tavenor %s   [exit %d, %.2f s]\n%s%s" % (" ".join(arguments), done.returncode, done.took,
                                                      done.stdout, done.stderr))
    return done


def show_again(desktop, app):
    """The tray's first item brings the hidden window back."""
    desktop.tray_menu(["Down", "Return"])
    return desktop.window(app, MAIN, timeout=10)


def the_box(desktop, app, wanted, screenshot):
    box = desktop.find(app, "the box that the store failed",
                       lambda a: a.getRoleName() == "alert" and a.name == "Tavenor", 15)
    texts = desktop.texts(box)
    said = "\n".join(texts)
    check(any(wanted in text for text in texts), "the box says %r:\n%s" % (wanted, said))
    desktop.screenshot("Tavenor", screenshot)
    desktop.press(desktop.by_name(box, "OK", "push button"))
    return said


def case(desktop, executable, readonly):
    name = "read-only" if readonly else "full"
    folder = mount_small_folder(desktop)
    try:
        app, main = start_main(desktop, executable)
        arm_clock_alarm(desktop, main, EARLIER_LEAD, "Dřívější")
        desktop.gone(app, MAIN, timeout=5)
        wait_for("the earlier alarm stored", lambda: '"Zprava"="Dřívější"' in hive_text(desktop), 5)
        check('"Alarm"=dword:00000001' in hive_text(desktop), "the earlier alarm is stored armed")
        stored_before = hive_text(desktop)

        if readonly:
            subprocess.run(["mount", "-o", "remount,ro", folder], check=True)
        else:
            fill(folder)
        main = show_again(desktop, app)
        reason = "složka s nastavením je jen pro čtení" if readonly else "na disku není místo"
        not_saved = "Alarm je nastaven, ale nepodařilo se ho uložit: " + reason
        if readonly:
            at = shown_now(desktop, main) + datetime.timedelta(seconds=3600)
            done = command_line(desktop, executable, "--budik", at.strftime("%H:%M:%S"),
                                "--datum", "%d.%d.%d" % (at.day, at.month, at.year), "--zprava", "Pozdější")
            check(done.returncode == 0 and done.stdout.startswith("Alarm je nastaven.\n"),
                  "the command line's arming stands: %r" % done)
            check(done.stderr == "tavenor: " + not_saved + ".\n", "and it says on standard error that it was not "
                  "saved: %r" % done.stderr)
            check(done.took < 5, "answered at once, before the box: %.1f s" % done.took)
            # While the box waits for its OK, an arming waits too, and is told so; a status is answered.
            box = desktop.find(app, "the box that the store failed",
                               lambda a: a.getRoleName() == "alert" and a.name == "Tavenor", 15)
            held = command_line(desktop, executable, "--minutka", "5m")
            check(held.returncode == 1 and "program čeká, až uživatel odpoví v otevřeném okně" in held.stderr,
                  "an arming while the box is open is not carried out, and says why: %r" % held)
            status = command_line(desktop, executable, "--stav")
            check(status.returncode == 0 and "Zpráva: Pozdější" in status.stdout,
                  "a status is answered while the box is open, with the alarm unchanged: %r" % status)
            check(box is not None, "the box is still open")
        else:
            arm_clock_alarm(desktop, main, 3600, "Pozdější")
        said = the_box(desktop, app, not_saved, "failed-store-%s.png" % name)
        older = "Při příštím spuštění se může vrátit dříve uložený alarm."
        check((older in said) == readonly, "the box says an older alarm may come back exactly when it may:\n%s" % said)
        print("%s: the box said:\n  %s" % (name, said.replace("\n", "\n  ")))

        if readonly:
            check(hive_text(desktop) == stored_before, "the read-only hive is as it was")
        else:
            check('"Alarm"=dword:00000000' in hive_text(desktop) and '"Zprava"="Dřívější"' in hive_text(desktop),
                  "on the full disk the earlier alarm was turned off in place:\n%s" % hive_text(desktop))
            desktop.program.send_signal(signal.SIGKILL)
            desktop.program.wait(10)
            app, main = start_main(desktop, executable)
            # The earlier alarm's moment passes: had the start restored it, it would fire now.
            time.sleep(EARLIER_LEAD + 5)
            check(not any(app.getChildAtIndex(i) is not None and app.getChildAtIndex(i).name == "Zpráva"
                          and desktop.showing(app.getChildAtIndex(i)) for i in range(app.childCount)),
                  "after the SIGKILL the replaced alarm did not come back")
            print("full: after a SIGKILL the next start did not restore the replaced alarm")
        desktop.program.send_signal(signal.SIGKILL)
        desktop.program.wait(10)
    finally:
        unmount(folder)


def scenario(desktop, executable):
    case(desktop, executable, readonly=False)
    case(desktop, executable, readonly=True)


if __name__ == "__main__":
    if os.environ.get("TAVENOR_OWN_MOUNTS") != "1":
        env = dict(os.environ, TAVENOR_OWN_MOUNTS="1")
        try:
            if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode != 0:
                print("skipped: no mount namespace of its own here")
                sys.exit(77)
            status = subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable] + sys.argv,
                                    env=env).returncode
        except OSError as failure:
            print("skipped: no unshare here: %s" % failure)
            sys.exit(77)
        sys.exit(status)
    probe = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", "/mnt"], stderr=subprocess.PIPE)
    if probe.returncode != 0:
        print("skipped: a file system cannot be mounted here: %s" % probe.stderr.decode(errors="replace").strip())
        sys.exit(77)
    subprocess.run(["umount", "/mnt"], check=False)
    sys.exit(run_scenario(__doc__, scenario))

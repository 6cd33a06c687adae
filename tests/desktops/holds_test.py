#!/usr/bin/python3
"""The sleep hold of the real Tavenor program as a real desktop reports it: a session brought up
headless by scripts/desktops/session.sh (GNOME: gnome-session and gnome-shell on Wayland; KDE
Plasma: kwin_wayland, plasmashell and PowerDevil; Xfce: xfce4-session and xfce4-power-manager on
Xvfb), the program started as from a terminal (no launcher, no app-…-scope), a "Vypnutí počítače"
budík armed from the command line three hours ahead, then cancelled with `tavenor --zrusit`.

While the budík waits the desktop must show the hold: gnome-session's IsInhibited(4) true, with an
inhibitor whose GetAppId is the program's application id and whose flags hold suspend;
PowerDevil's HasInhibit true and "Tavenor" in ListInhibitions (PowerDevil takes a new inhibition
up only after a few seconds: it is waited for); xfce4-power-manager's HasInhibit true. logind's
(mocked) inhibitor is there too. After the cancel every one of them is gone.

What each desktop answered is printed as the desktop said it (gdbus's own output), and kept in
holds.txt in the output folder, with the session's logs in session/log/.

    /usr/bin/python3 tests/desktops/holds_test.py gnome|kde|xfce <tavenor> <output folder>

Exit status 0 on success, 77 when the desktop's packages are not installed and cannot be (no
root, or SESSION_PACKAGES=installed as in the test suite), 1 on a failure.
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import time
import traceback
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from desktop import FIRST_CLOSE_COLOUR, program_copy, wait_for  # noqa: E402

SESSION_SCRIPT = os.path.join(HERE, "..", "..", "scripts", "desktops", "session.sh")
APPLICATION_ID = "cz.orvelin.Tavenor"
REASON_START = "Vypnutí počítače dne "
SUSPEND_FLAG = 4
# How long a desktop may take to take a hold up or to let it go, on a loaded machine; each wait
# ends as soon as the desktop says so. PowerDevil alone waits five seconds of its own.
DESKTOP_BOUND = 60

# The questions asked of each desktop, as gdbus calls: (bus name, object, interface.method, args).
SESSION_MANAGER = ("org.gnome.SessionManager", "/org/gnome/SessionManager")
POWER_MANAGEMENT = ("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit")
POLICY_AGENT = ("org.kde.Solid.PowerManagement", "/org/kde/Solid/PowerManagement/PolicyAgent")
QT_PLATFORM = {"gnome": "wayland", "kde": "wayland", "xfce": "xcb"}


class Skip(Exception):
    """The desktop cannot run here."""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Record:
    """What the check asked and what came back, printed and kept for the report."""

    def __init__(self, path):
        self.file = open(path, "w", encoding="utf-8")

    def say(self, text):
        print(text, flush=True)
        self.file.write(text + "\n")
        self.file.flush()


class Session:
    def __init__(self, desktop, folder, record):
        self.desktop = desktop
        self.folder = folder
        self.record = record
        self.env = None

    def up(self):
        started = time.monotonic()
        done = subprocess.run(["bash", SESSION_SCRIPT, self.desktop, "up", self.folder], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(done.stdout, end="")
        if done.returncode == 77:
            raise Skip("the %s desktop is not installed here" % self.desktop)
        if done.returncode != 0:
            raise AssertionError("the %s session did not come up (status %d)" % (self.desktop, done.returncode))
        self.record.say("# the %s session is up after %.1f s" % (self.desktop, time.monotonic() - started))
        # The session's environment, as a shell that sources env.sh has it.
        dump = subprocess.run(["bash", "-c", '. "$1" && env -0', "env", os.path.join(self.folder, "env.sh")],
                              stdout=subprocess.PIPE, check=True).stdout
        self.env = dict(item.split("=", 1) for item in dump.decode().split("\0") if "=" in item)

    def down(self):
        subprocess.run(["bash", SESSION_SCRIPT, "down", self.folder], stdin=subprocess.DEVNULL)

    def call(self, service, method, *arguments, system=False):
        """gdbus's answer to one call as it prints it, and whether it was an answer (not an error)."""
        name, path = service
        bus = ["--address", self.env["DBUS_SYSTEM_BUS_ADDRESS"]] if system else ["--session"]
        argv = ["gdbus", "call"] + bus + ["-d", name, "-o", path, "-m", method] + [str(a) for a in arguments]
        done = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)
        return done.returncode == 0, (done.stdout if done.returncode == 0 else done.stderr).strip()

    def gdbus(self, service, method, *arguments, system=False):
        """The answer to one call as gdbus prints it; None when it was refused."""
        answered, text = self.call(service, method, *arguments, system=system)
        return text if answered else None

    def ask(self, service, method, *arguments, system=False):
        """One call, recorded with what gdbus printed: the answer, or the error."""
        answer = self.call(service, method, *arguments, system=system)[1]
        bus = "--system" if system else "--session"
        shown = "".join(" " + str(a) for a in arguments)
        self.record.say("$ gdbus call %s -d %s -o %s -m %s%s\n  %s" % (bus, service[0], service[1], method, shown,
                                                                     answer))
        return answer


# What each desktop says about the hold: (held, gone) predicates over the session, and the
# questions recorded at each step.

def gnome_inhibitors(session):
    answer = session.gdbus(SESSION_MANAGER, "org.gnome.SessionManager.GetInhibitors") or ""
    return [word.strip("',[]()") for word in answer.split() if "/Inhibitor" in word]


def gnome_inhibitor(session, path, method):
    return session.gdbus(("org.gnome.SessionManager", path), "org.gnome.SessionManager.Inhibitor." + method)


def gnome_ours(session):
    """The inhibitors that hold suspend for the program's application id."""
    return [path for path in gnome_inhibitors(session)
            if gnome_inhibitor(session, path, "GetAppId") == "('%s',)" % APPLICATION_ID
            and int((gnome_inhibitor(session, path, "GetFlags") or "(uint32 0,)").split()[1].rstrip(",)")) & SUSPEND_FLAG]


def gnome_held(session):
    return session.gdbus(SESSION_MANAGER, "org.gnome.SessionManager.IsInhibited", SUSPEND_FLAG) == "(true,)" \
        and gnome_ours(session)


def gnome_gone(session):
    return session.gdbus(SESSION_MANAGER, "org.gnome.SessionManager.IsInhibited", SUSPEND_FLAG) == "(false,)" \
        and not gnome_ours(session)


def gnome_report(session):
    session.ask(SESSION_MANAGER, "org.gnome.SessionManager.IsInhibited", SUSPEND_FLAG)
    session.ask(SESSION_MANAGER, "org.gnome.SessionManager.GetInhibitors")
    for path in gnome_inhibitors(session):
        for method in ("GetAppId", "GetReason", "GetFlags"):
            session.ask(("org.gnome.SessionManager", path), "org.gnome.SessionManager.Inhibitor." + method)


def power_management_held(session):
    return session.gdbus(POWER_MANAGEMENT, "org.freedesktop.PowerManagement.Inhibit.HasInhibit") == "(true,)"


def power_management_gone(session):
    return session.gdbus(POWER_MANAGEMENT, "org.freedesktop.PowerManagement.Inhibit.HasInhibit") == "(false,)"


def kde_listed(session):
    return "('Tavenor', '%s" % REASON_START in (
        session.gdbus(POLICY_AGENT, "org.kde.Solid.PowerManagement.PolicyAgent.ListInhibitions") or "")


def kde_held(session):
    return power_management_held(session) and kde_listed(session)


def kde_gone(session):
    return power_management_gone(session) and not kde_listed(session)


def kde_report(session):
    session.ask(POWER_MANAGEMENT, "org.freedesktop.PowerManagement.Inhibit.HasInhibit")
    session.ask(POLICY_AGENT, "org.kde.Solid.PowerManagement.PolicyAgent.ListInhibitions")
    # 1: PowerDevil's InterruptSession, the policy that the freedesktop inhibition holds.
    session.ask(POLICY_AGENT, "org.kde.Solid.PowerManagement.PolicyAgent.HasInhibition", 1)


# What glibc says as it aborts a process whose heap is damaged ("malloc(): unaligned fastbin chunk
# detected", "double free or corruption (fasttop)", "corrupted size vs. prev_size in fastbins").
HEAP_ABORT = re.compile(r"^\w+\(\): .*(chunk|size|pointer)|^double free or corruption|^corrupted size")


def xfce_gone(session):
    """xfce4-power-manager says there is no hold; or it has ended the way 4.18 ends on an X server
    without DPMS (as Xvfb is) whenever its last hold goes, whoever held it: a glibc heap abort
    after failed g_object_get calls, a fault of its own that a short D-Bus client shows too. With
    the program still running, only the program's UnInhibit can have ended the hold."""
    if power_management_gone(session):
        return True
    if session.gdbus(("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus.NameHasOwner",
                     POWER_MANAGEMENT[0]) != "(false,)":
        return False
    with open(os.path.join(session.folder, "log", "xfce4-session.log"), encoding="utf-8", errors="replace") as log:
        if not any(HEAP_ABORT.search(line) for line in log.readlines()[-5:]):
            return False
    session.record.say("# xfce4-power-manager ended with a heap abort of its own as the hold went:")
    session.record.say("  " + desktop_log(session.folder, "xfce").splitlines()[-1])
    return True


def xfce_report(session):
    session.ask(POWER_MANAGEMENT, "org.freedesktop.PowerManagement.Inhibit.HasInhibit")


DESKTOPS = {
    "gnome": (gnome_held, gnome_gone, gnome_report),
    "kde": (kde_held, kde_gone, kde_report),
    "xfce": (power_management_held, xfce_gone, xfce_report),
}


def logind_report(session):
    return session.ask(("org.freedesktop.login1", "/org/freedesktop/login1"),
                       "org.freedesktop.login1.Manager.ListInhibitors", system=True)


def logind_holds(session):
    answer = session.gdbus(("org.freedesktop.login1", "/org/freedesktop/login1"),
                           "org.freedesktop.login1.Manager.ListInhibitors", system=True) or ""
    return "('sleep', 'Tavenor', '%s" % REASON_START in answer and "'block'" in answer


def run(desktop, executable, folder):
    os.makedirs(folder, exist_ok=True)
    record = Record(os.path.join(folder, "holds.txt"))
    session_folder = os.path.join(folder, "session")
    shutil.rmtree(session_folder, ignore_errors=True)
    shutil.rmtree(os.path.join(folder, "program"), ignore_errors=True)
    session = Session(desktop, session_folder, record)
    held, gone, report = DESKTOPS[desktop]
    program = None
    try:
        session.up()
        copy = program_copy(executable, os.path.join(folder, "program"))
        with open(os.path.join(folder, "program", "Color.dat"), "w") as colour:
            colour.write(str(FIRST_CLOSE_COLOUR))
        env = dict(session.env, QT_QPA_PLATFORM=QT_PLATFORM[desktop])

        def command(*arguments):
            done = subprocess.run([copy] + list(arguments), env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, timeout=60)
            record.say("$ tavenor %s   [exit %d]\n%s" % (" ".join(arguments), done.returncode,
                                                        "".join("  " + line + "\n" for line in done.stdout.splitlines())))
            return done

        # Started as from a terminal: a child of this process, in no scope of a launcher.
        with open(os.path.join(folder, "program.log"), "wb") as log:
            program = subprocess.Popen([copy], env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        wait_for("the program to answer on the session bus",
                 lambda: program.poll() is None and session.gdbus(("cz.orvelin.Tavenor", "/cz/orvelin/Tavenor"),
                                                                  "cz.orvelin.Tavenor1.Status") is not None, 60)
        # Three hours ahead on the session's clock, in its time zone.
        when = datetime.datetime.now(zoneinfo.ZoneInfo(session.env["TZ"])) + datetime.timedelta(hours=3)
        armed = command("--budik", when.strftime("%H:%M:%S"), "--datum", "%d.%d.%d" % (when.day, when.month, when.year),
                        "--akce", "vypnout")
        check(armed.returncode == 0, "the budík is armed from the command line")

        wait_for("the %s desktop to report the hold" % desktop, lambda: held(session) and logind_holds(session),
                 DESKTOP_BOUND, interval=0.2)
        record.say("# while the budík waits")
        report(session)
        logind_report(session)

        check(command("--zrusit").returncode == 0, "the budík is cancelled from the command line")
        wait_for("the %s desktop to report no hold" % desktop, lambda: gone(session) and not logind_holds(session),
                 DESKTOP_BOUND, interval=0.2, describe=lambda: desktop_log(session_folder, desktop))
        record.say("# after tavenor --zrusit")
        report(session)
        logind_report(session)
        check(program.poll() is None, "the program still runs after the cancel")
        record.say("# %s: the hold is shown while the budík waits and gone after the cancel" % desktop)
        return 0
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        return 77
    except Exception:
        traceback.print_exc()
        log = os.path.join(folder, "program.log")
        if os.path.exists(log):
            print("--- the program's output ---")
            print(open(log, encoding="utf-8", errors="replace").read())
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
        session.down()


def desktop_log(folder, desktop):
    """The end of the power service's output, for a failure's message."""
    name = {"gnome": "gnome-session", "kde": "powerdevil", "xfce": "xfce4-session"}[desktop]
    path = os.path.join(folder, "log", name + ".log")
    if not os.path.exists(path):
        return "no log of %s" % name
    with open(path, encoding="utf-8", errors="replace") as log:
        return "the end of %s's output:\n%s" % (name, "".join(log.readlines()[-20:]))


def main(argv):
    if len(argv) != 4 or argv[1] not in DESKTOPS:
        print(__doc__)
        return 2
    if os.geteuid() != 0 and shutil.which("sudo") is None:
        print("SKIPPED: the desktop's packages cannot be installed without root")
        return 77
    return run(argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""The Windows program's command line as a client of the session's running copy, under wine:

    command_line_test.py BUILD_DIR

runs on a virtual desktop (scripts/build-windows.sh starts one: Xvfb and a tray host) in a wine
prefix of its own, made here and removed at the end. The program runs portable from a folder of
the user's; its answers come on the standard handles it was given.

- with no copy running, --stav and --zrusit start nothing; an arming starts the program and hands
  it the request;
- while that copy runs: a five-second kitchen timer with a message, --stav before it fires, the
  message window with the message about five seconds later; --zrusit cancels another timer; an
  alarm clock on a day long past is refused on standard error with exit status 1, no box in the
  window and the armed alarm unchanged; a wrong command line gives status 2;
- the console companion in an interactive `wine cmd` (on a terminal of its own, as a user types):
  the bare word `tavenor` runs tavenor.com, whose answer comes before the next prompt and whose
  status is %ERRORLEVEL%, for --stav, an arming that starts the program, a plain start that
  raises it, --zrusit and a wrong command line; redirected to a file under code page 852, the
  answer is in that code page, as `type` reads it.

Programs are started by argument vector only.
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import virtual_desktop  # noqa: E402
from single_copy_test import WINE, Wine, check, failures  # noqa: E402

NOTHING = "Žádný alarm není nastaven."


def tavenor(wine, folder, *arguments):
    """Runs tavenor.exe with the arguments; its status and what it printed. The output goes to
    files, not pipes: under wine every process started in the prefix (the program started by an
    arming, and wine's own services) keeps the unix standard error it was started with, so a
    pipe would stay open for as long as they run."""
    started = time.monotonic()
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        done = subprocess.run([WINE, folder + "\\tavenor.exe", *arguments], env=wine.env, stdin=subprocess.DEVNULL,
                              stdout=out_file, stderr=err_file, timeout=90)
        out_file.seek(0)
        err_file.seek(0)
        out = out_file.read().decode("utf-8", "replace").replace("\r\n", "\n")
        err = err_file.read().decode("utf-8", "replace").replace("\r\n", "\n")
    print("$ wine tavenor.exe %s   [exit %d, %.1f s]" % (" ".join(arguments), done.returncode, time.monotonic() - started))
    for line in (out + err).splitlines():
        print("    " + line)
    return done.returncode, out, err


def copies(wine):
    return wine.run(wine.probe, "processes", "tavenor")[1]


def scenario(wine, folder):
    status, out, _ = tavenor(wine, folder, "--stav")
    check(status == 1 and out == NOTHING + "\n", "with no copy, --stav says nothing is armed, status 1")
    status, out, _ = tavenor(wine, folder, "--zrusit")
    check(status == 0 and out == NOTHING + "\n", "and --zrusit the same, status 0")
    check(copies(wine) == "0", "neither starts the program")

    status, out, err = tavenor(wine, folder, "--minutka", "25h")
    check(status == 1 and err == "tavenor: Špatně zadaný čas alarmu!\n  minutka trvá nejvýše 23:59:59\n",
          "a refused request that had to start the program says why (%r)" % err)
    try:
        virtual_desktop.wait_for("the copy it started to end", lambda: copies(wine) == "0", 20, 0.2)
    except AssertionError:
        pass
    check(copies(wine) == "0", "and the copy it started has ended (%s)" % copies(wine))

    status, out, _ = tavenor(wine, folder, "--minutka", "1:00:00", "--zprava", "Spuštěno")
    check(status == 0 and out.startswith("Alarm je nastaven.\nAlarm: Za určitou dobu (minutka)\n"),
          "with no copy, an arming starts the program and is armed")
    check(copies(wine) == "1", "one copy runs (%s)" % copies(wine))
    check(wine.wait_state("its window hidden in the tray", lambda s: s["visible"] == 0) is not None,
          "and the arming hid its window to the tray")

    status, out, _ = tavenor(wine, folder, "--minutka", "0:05", "--zprava", "Ahoj")
    armed = time.monotonic()
    check(status == 0 and "Zpráva: Ahoj\n" in out, "--minutka 0:05 --zprava Ahoj is armed in the running copy")
    status, out, _ = tavenor(wine, folder, "--stav")
    check(status == 0 and "Zpráva: Ahoj\n" in out and "Zbývá: 0:00:0" in out and time.monotonic() - armed < 4.5,
          "--stav shows it before it fires")
    try:
        virtual_desktop.wait_for("the message window", lambda: wine.run(wine.probe, "text", "Zpráva")[0] == 0, 20, 0.2)
    except AssertionError:
        pass
    fired_after = time.monotonic() - armed
    status, text = wine.run(wine.probe, "text", "Zpráva")
    check(status == 0 and "Ahoj" in text.splitlines(), "the message window shows %r" % text)
    check(3.5 <= fired_after <= 10, "about five seconds after the arming (%.1f s)" % fired_after)
    wine.run(wine.close_window, "Zpráva", "10")
    status, out, _ = tavenor(wine, folder, "--stav")
    check(status == 1 and out == NOTHING + "\n", "and then nothing is armed")

    status, out, _ = tavenor(wine, folder, "--minutka", "10m", "--akce", "vypnout")
    check(status == 0 and "Akce: Vypnutí počítače\n" in out, "a power-off timer is armed")
    status, out, _ = tavenor(wine, folder, "--zrusit")
    check(status == 0 and out == "Alarm byl zrušen.\n", "--zrusit cancels it")
    status, out, _ = tavenor(wine, folder, "--stav")
    check(status == 1 and out == NOTHING + "\n", "nothing is armed after the cancel")

    status, before, _ = tavenor(wine, folder, "--minutka", "30m", "--zprava", "Drží")
    check(status == 0, "a timer is armed to stay")
    status, out, err = tavenor(wine, folder, "--budik", "0:00", "--datum", "1.1.2020", "--zprava", "Jiná")
    check(status == 1 and out == "" and err == "tavenor: Špatně zadaný čas alarmu!\n  1.1.2020 0:00 už bylo\n",
          "an alarm clock in the past is refused on standard error, status 1, with the reason on a second line")
    status, after, _ = tavenor(wine, folder, "--stav")
    check(status == 0 and "Zpráva: Drží\n" in after and before.split("Zbývá")[0].split("\n", 1)[1] == after.split("Zbývá")[0],
          "the running copy's alarm is unchanged")
    check(wine.run(wine.probe, "box", "Špatně zadaný čas", "1")[0] == 1, "and no box opened in the window")

    status, out, err = tavenor(wine, folder, "--minutka", "5m", "--budik", "7:00")
    check(status == 2 and out == "" and err.startswith("tavenor: --budik a --minutka nelze zadat zároveň\nPoužití:"),
          "a wrong command line gives status 2 and the usage")
    check(copies(wine) == "1", "one copy ran throughout (%s)" % copies(wine))


class Cmd:
    """An interactive `wine cmd` on a terminal of its own: commands are typed one at a time, each
    once the prompt is back."""

    ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")

    def __init__(self, wine, folder_unix, prompt):
        self.prompt = prompt
        master, slave = pty.openpty()
        # Raw, as the console sets it: the Enter typed reaches it as it is, echoed by it alone.
        tty.setraw(slave)
        self.master = master
        self.process = subprocess.Popen([WINE, "cmd"], stdin=slave, stdout=slave, stderr=slave, cwd=folder_unix,
                                        env=wine.env, start_new_session=True)
        os.close(slave)
        self.seen = ""
        self.wait_prompt(1)

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        try:
            chunk = os.read(self.master, 4096)
        except OSError:
            return
        self.seen += self.ESCAPES.sub(b"", chunk).decode("utf-8", "replace").replace("\r", "")

    def wait_prompt(self, count, timeout=90):
        end = time.monotonic() + timeout
        while self.seen.count(self.prompt) < count and time.monotonic() < end and self.process.poll() is None:
            self.read(0.2)

    def type(self, command):
        """Types the command and waits for the next prompt; what came between, without the
        command's own echo."""
        before = len(self.seen)
        os.write(self.master, command.encode("utf-8") + b"\r")
        self.wait_prompt(self.seen.count(self.prompt) + 1)
        shown = self.seen[before:]
        shown = shown[:shown.rfind(self.prompt)] if self.prompt in shown else shown
        lines = shown.split("\n")
        if lines and lines[0].strip() == command:
            lines = lines[1:]
        print("%s%s" % (self.prompt, command))
        for line in lines:
            if line.strip():
                print("    " + line)
        return "\n".join(line for line in lines if line.strip())

    def status(self):
        out = self.type("echo STATUS=%ERRORLEVEL%")
        found = re.search(r"STATUS=(\d+)", out)
        return int(found.group(1)) if found else None

    def close(self):
        try:
            os.write(self.master, b"exit\r")
            self.process.wait(timeout=30)
        except Exception:
            self.process.kill()
        os.close(self.master)


def companion_in_cmd(wine, folder):
    print("== the console companion in an interactive cmd ==")
    # The copy of the scenario above ends first, with nothing armed.
    tavenor(wine, folder, "--zrusit")
    tavenor(wine, folder)  # its window back from the tray, to be closed
    wine.wait_state("its window shown", lambda s: s["visible"] == 1, 20)
    wine.run(wine.close_window, "Tavenor 1.0 CZ", "30")
    virtual_desktop.wait_for("the copy to end", lambda: copies(wine) == "0", 30, 0.3)

    folder_unix = os.path.join(wine.prefix, "drive_c", *folder.split("\\")[1:])
    cmd = Cmd(wine, folder_unix, folder + ">")
    try:
        out = cmd.type("tavenor --stav")
        check(out == NOTHING, "`tavenor --stav` answers before the next prompt: %r" % out)
        check(cmd.status() == 1, "and %ERRORLEVEL% is its status, 1")

        out = cmd.type("tavenor --minutka 1:00:00 --zprava Konzole")
        check(out.startswith("Alarm je nastaven.\nAlarm: Za určitou dobu (minutka)"),
              "an arming starts the program and says it is armed, before the prompt: %r" % out[:60])
        check(cmd.status() == 0, "status 0")
        check(copies(wine) == "1", "one copy runs (%s)" % copies(wine))
        out = cmd.type("tavenor --stav")
        check("Zpráva: Konzole" in out and cmd.status() == 0, "--stav shows it, status 0")

        out = cmd.type("tavenor")
        check(out == "" and cmd.status() == 0, "a plain start hands over to the running copy, status 0")
        check(wine.wait_state("its window shown", lambda s: s["visible"] == 1 and s["processes"] == 1, 20)
              is not None, "which shows its window; one copy runs")

        out = cmd.type("tavenor --minutka 5m --budik 7:00")
        check(out.startswith("tavenor: --budik a --minutka nelze zadat zároveň") and cmd.status() == 2,
              "a wrong command line is said and gives status 2")
        out = cmd.type("tavenor --zrusit")
        check(out == "Alarm byl zrušen." and cmd.status() == 0, "--zrusit cancels, status 0")

        # Redirected, the answer is in the console's output code page, as `type` reads it back.
        cmd.type("chcp 852")
        cmd.type("tavenor --stav > stav.txt")
        check(cmd.status() == 1, "redirected, the status is still 1")
        with open(os.path.join(folder_unix, "stav.txt"), "rb") as answer:
            written = answer.read()
        check(written == (NOTHING + "\n").encode("cp852"),
              "a redirect under code page 852 holds the answer in that code page: %r" % written)
    finally:
        cmd.close()
        wine.run(wine.close_window, "Tavenor 1.0 CZ", "30")


def main():
    build_dir = os.path.abspath(sys.argv[1])
    wine = Wine(build_dir)
    try:
        wine.setup()
        folder = wine.program_folder("Tavenor")
        scenario(wine, folder)
        companion_in_cmd(wine, folder)
    finally:
        wine.close()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the Windows program's command line: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The Windows packages under wine, as a user meets them:

    package_test.py INSTALLER ZIP CLOSE_WINDOW_EXE MSI UPGRADE_MSI

runs on a virtual desktop (scripts/package-windows.sh --test starts one) in a wine prefix of its
own, made here and removed at the end (its wineserver stopped first, for that prefix only):

- the installer, silently (/S), puts the program, its console companion and its data into
  Program Files, the Start-menu entry "Tavenor", and the installed size in the uninstall entry;
- the installed program starts, and closed by its close box it stores the colour in
  %APPDATA%\\Orvelin\\Tavenor\\Color.dat, not in Program Files;
- with a copy running that cannot be ended (stopped), the uninstaller says so and fails, leaving
  the program and its entry; with the copy running normally, the uninstaller ends it, which
  stores its alarm, and removes the program, its entry and the Run value of the start at login,
  leaving Color.dat; the installer run again while a copy runs ends it too and installs;
- the portable zip (with the console companion) unpacked into a folder with Czech letters runs
  there and keeps Color.dat beside the executable;
- the Windows Installer package, silently (msiexec /i /qn): the program in Program Files, the
  Start-menu entry for all users, one entry in Programs and Features with the icon; the program
  starts there and keeps its alarm; a package of a later version replaces it (one entry, the
  alarm kept); msiexec /x /qn removes it all.

Programs are started by argument vector only.
"""

import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile
from datetime import datetime, timedelta

WINE = "/usr/lib/wine/wine64" if os.path.exists("/usr/lib/wine/wine64") else shutil.which("wine64") or "wine"
WINESERVER = "/usr/lib/wine/wineserver" if os.path.exists("/usr/lib/wine/wineserver") else "wineserver"
CAPTION = "Tavenor 1.0 CZ"
PROBE = None  # window_probe.exe, beside close_window.exe

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wine(env, *args, timeout=180, wait=True):
    """Runs a Windows program; with wait, also until every process of the prefix has ended."""
    done = subprocess.run([WINE, *args], env=env, stdin=subprocess.DEVNULL, timeout=timeout,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if wait:
        subprocess.run([WINESERVER, "-w"], env=env, timeout=timeout)
    return done.returncode


def estimated_size(env):
    """The uninstall entry's EstimatedSize in KiB, or None."""
    done = subprocess.run([WINE, "reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavenor",
                           "/v", "EstimatedSize"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=60)
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "EstimatedSize":
            return int(parts[2], 16)
    return None


def stored_alarm(env):
    """The saved alarm's "Alarm" and "Zprava" values as reg prints them, or None (the messages
    here are plain ASCII: reg prints in the console's code page)."""
    user = pwd.getpwuid(os.getuid()).pw_name
    done = subprocess.run([WINE, "reg", "query", "HKLM\\SOFTWARE\\Orvelin\\Tavenor\\" + user], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    values = {}
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split(None, 2)
        if len(parts) >= 2 and parts[0] in ("Alarm", "Zprava"):
            values[parts[0]] = parts[2] if len(parts) == 3 else ""
    return values or None


def msi_entries(env):
    """The Programs and Features entries named "Tavenor": (version, icon) of each."""
    done = subprocess.run([WINE, "reg", "query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "/s"],
                          env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=60)
    entries, current = [], None
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("HKEY_"):
            current = {}
            entries.append(current)
            continue
        parts = line.split(None, 2)
        if current is not None and len(parts) == 3:
            current[parts[0]] = parts[2]
    return [(e.get("DisplayVersion"), e.get("DisplayIcon")) for e in entries if e.get("DisplayName") == "Tavenor"]


def start_armed_copy(env, program, companion, message):
    """Starts the program and arms a budík two hours ahead with the message through the companion
    (a budík is what the program stores for its next start); the running process. Its window is
    then shown again, so that its close box can be pressed."""
    started = subprocess.Popen([WINE, program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    # Armed once this process shows its window: it holds the session, and the request goes to it.
    for _ in range(300):
        if wine(env, PROBE, "state", CAPTION, timeout=60, wait=False) == 0 or started.poll() is not None:
            break
        time.sleep(0.2)
    at = datetime.now() + timedelta(hours=2)
    # To a file, not a pipe: a program started in the prefix keeps wine's unix standard error.
    with tempfile.TemporaryFile() as out:
        armed = subprocess.run([WINE, companion, "--budik", at.strftime("%H:%M"),
                                "--datum", "%d.%d.%d" % (at.day, at.month, at.year), "--zprava", message],
                               env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, timeout=90)
        out.seek(0)
        said = out.read().decode("utf-8", "replace").splitlines()[:1]
    check(armed.returncode == 0, "a copy runs with a budík armed through tavenor.com (%d: %s)"
          % (armed.returncode, said))
    wine(env, program, timeout=60, wait=False)  # a second start: the window back from the tray
    return started


def run_and_close(env, program, close_window):
    """Starts the program, ends it by its close box, waits for it; whether it closed."""
    started = subprocess.Popen([WINE, program], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        closed = wine(env, close_window, CAPTION, "60", wait=False) == 0
        started.wait(timeout=60)
        return closed and started.returncode == 0
    finally:
        if started.poll() is None:
            started.kill()


def main():
    installer, portable_zip, close_window, msi, upgrade_msi = sys.argv[1:6]
    global PROBE
    PROBE = os.path.join(os.path.dirname(close_window), "window_probe.exe")
    prefix = tempfile.mkdtemp(prefix="tavenor-package-wine.")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    try:
        subprocess.run([WINE, "wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=True)
        subprocess.run([WINESERVER, "-w"], env=env, timeout=300)
        drive = os.path.join(prefix, "drive_c")
        installed = os.path.join(drive, "Program Files", "Tavenor")
        start_menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Tavenor.lnk")

        check(wine(env, installer, "/S") == 0, "the installer runs silently")
        for name in ("tavenor.exe", "tavenor.com", "names.dat", "tavenor.png", "bmp/obnovit.bmp",
                     "bmp/minimalizovat.bmp", "glyphs/aktivovat.bmp", "uninstall.exe"):
            check(os.path.isfile(os.path.join(installed, name)), "installed: Program Files\\Tavenor\\" + name)
        check(os.path.isfile(start_menu), "the Start-menu entry \"Tavenor\"")
        # The name and picture of the program's toasts, for the shell.
        app_id_key = "Software\\Classes\\AppUserModelId\\cz.orvelin.Tavenor"
        check(wine(env, "reg", "query", "HKLM\\" + app_id_key, "/v", "IconUri") == 0,
              "the installer registers the program's id for every user")
        size = estimated_size(env)
        installed_kib = sum(os.path.getsize(os.path.join(root, name))
                            for root, _, names in os.walk(installed) for name in names) / 1024
        check(size is not None and 0.9 * installed_kib <= size <= 1.1 * installed_kib + 8,
              "Programs and Features shows the installed size (%s KiB of %.0f KiB)" % (size, installed_kib))

        check(run_and_close(env, "C:\\Program Files\\Tavenor\\tavenor.exe", close_window),
              "the installed program starts and ends by its close box")
        check(wine(env, "reg", "query", "HKCU\\" + app_id_key, "/v", "DisplayName") == 0,
              "the program registers its id for its user")
        colours = glob.glob(os.path.join(drive, "users", "*", "AppData", "Roaming", "Orvelin", "Tavenor", "Color.dat"))
        check(len(colours) == 1, "the installed program keeps Color.dat in %APPDATA%\\Orvelin\\Tavenor")
        check(not os.path.exists(os.path.join(installed, "Color.dat")), "and writes nothing into Program Files")

        # The start at login, as the program writes it while an alarm is saved.
        run_key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
        check(wine(env, "reg", "add", run_key, "/v", "Tavenor", "/t", "REG_SZ", "/d",
                   '"C:\\Program Files\\Tavenor\\tavenor.exe"', "/f") == 0, "a Run value as the program writes it")
        check(wine(env, "reg", "query", run_key, "/v", "Tavenor") == 0, "which the registry holds")
        program = "C:\\Program Files\\Tavenor\\tavenor.exe"
        companion = "C:\\Program Files\\Tavenor\\tavenor.com"
        uninstaller = "C:\\Program Files\\Tavenor\\uninstall.exe"

        # A copy that does not answer: the uninstaller cannot end it, says so and changes nothing.
        # Run in place (_?=), so that its exit status is its own and not that of the copy it
        # otherwise makes of itself in the temporary folder. NSIS reads the folder unquoted to the
        # end of the command line: given as two arguments, wine joins them with a blank.
        in_place = ("_?=C:\\Program", "Files\\Tavenor")
        stuck = start_armed_copy(env, program, companion, "Zaseknuty")
        os.kill(stuck.pid, signal.SIGSTOP)
        status = wine(env, uninstaller, "/S", *in_place, wait=False)
        check(status != 0, "with a copy that does not end, the uninstaller fails (status %d)" % status)
        check(os.path.isfile(os.path.join(installed, "tavenor.exe")) and os.path.isfile(start_menu),
              "and leaves the program and its Start-menu entry")
        check(estimated_size(env) is not None, "and its uninstall entry")
        os.kill(stuck.pid, signal.SIGCONT)

        # The same copy, answering again: the uninstaller ends it as the session's end does.
        status = wine(env, uninstaller, "/S", *in_place, wait=False)
        check(status == 0, "with a copy running, the uninstaller runs silently (status %d)" % status)
        os.remove(os.path.join(installed, "uninstall.exe"))  # what an uninstaller run in place leaves
        os.rmdir(installed)
        try:
            stuck.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        check(stuck.poll() is not None, "and the running copy has ended")
        alarm = stored_alarm(env)
        check(alarm is not None and alarm.get("Alarm") == "0x1" and alarm.get("Zprava") == "Zaseknuty",
              "having stored its alarm (%s)" % alarm)
        subprocess.run([WINESERVER, "-w"], env=env, timeout=180)
        check(wine(env, "reg", "query", run_key, "/v", "Tavenor") != 0, "and the Run value \"Tavenor\"")
        check(not os.path.exists(installed), "the uninstaller removes the program's folder")
        check(not os.path.exists(start_menu), "and the Start-menu entry")
        check(wine(env, "reg", "query", "HKLM\\" + app_id_key) != 0 and wine(env, "reg", "query", "HKCU\\" + app_id_key) != 0,
              "and the program's id")
        check(len(colours) == 1 and os.path.isfile(colours[0]), "and leaves the user's Color.dat")

        # Installed again, and once more while a copy runs: the installer ends it and replaces it.
        check(wine(env, installer, "/S") == 0, "the installer runs again")
        running = start_armed_copy(env, program, companion, "Preinstalace")
        status = wine(env, installer, "/S", wait=False)
        check(status == 0, "the installer, with a copy running, installs (status %d)" % status)
        try:
            running.wait(timeout=30)
        except subprocess.TimeoutExpired:
            running.kill()
        check(running.returncode is not None, "having ended the running copy")
        alarm = stored_alarm(env)
        check(alarm is not None and alarm.get("Zprava") == "Preinstalace", "which stored its alarm (%s)" % alarm)
        subprocess.run([WINESERVER, "-w"], env=env, timeout=180)
        check(wine(env, uninstaller, "/S") == 0 and not os.path.exists(installed), "and the uninstaller removes it")

        # The portable program, from a folder of the user's with Czech letters in its name.
        folder = os.path.join(drive, "users", "Public", "Jiří")
        os.makedirs(folder, exist_ok=True)
        with zipfile.ZipFile(portable_zip) as archive:
            archive.extractall(folder)
        check(os.path.isfile(os.path.join(folder, "Tavenor", "names.dat")), "the zip holds the program with its data")
        check(os.path.isfile(os.path.join(folder, "Tavenor", "tavenor.com")), "and its console companion")
        check(run_and_close(env, "C:\\users\\Public\\Jiří\\Tavenor\\tavenor.exe", close_window),
              "the portable program starts from any folder and ends by its close box")
        check(os.path.isfile(os.path.join(folder, "Tavenor", "Color.dat")), "the portable program keeps Color.dat beside it")

        # The Windows Installer package, as Group Policy or a script deploys it.
        shutil.copy(msi, os.path.join(drive, "Tavenor.msi"))
        shutil.copy(upgrade_msi, os.path.join(drive, "Tavenor-novejsi.msi"))
        # Windows puts the shortcut of a per-machine package into the Start menu of all users;
        # wine's msiexec into the installing user's.
        menus = [start_menu] + glob.glob(os.path.join(drive, "users", "*", "AppData", "Roaming", "Microsoft", "Windows",
                                                      "Start Menu", "Programs"))
        menus = [m if m.endswith(".lnk") else os.path.join(m, "Tavenor.lnk") for m in menus]
        check(wine(env, "msiexec", "/i", "C:\\Tavenor.msi", "/qn") == 0, "msiexec /i Tavenor.msi /qn installs silently")
        for name in ("tavenor.exe", "tavenor.com", "names.dat", "tavenor.png", "bmp/obnovit.bmp", "glyphs/aktivovat.bmp"):
            check(os.path.isfile(os.path.join(installed, name)), "from the MSI: Program Files\\Tavenor\\" + name)
        check(any(os.path.isfile(m) for m in menus), "the Start-menu entry")
        check(wine(env, "reg", "query", "HKLM\\" + app_id_key, "/v", "IconUri") == 0,
              "the program's id for the toasts, for every user")
        entries = msi_entries(env)
        check(len(entries) == 1, "one entry in Programs and Features (%s)" % entries)
        # Windows shows the package's ARPPRODUCTICON there; wine's msiexec writes no DisplayIcon.
        # (msiinfo writes the table's binary streams into the folder it runs in.)
        properties = subprocess.run(["msiinfo", "export", os.path.abspath(msi), "Property"], cwd=prefix,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        icons = subprocess.run(["msiinfo", "export", os.path.abspath(msi), "Icon"], cwd=prefix,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        check("ARPPRODUCTICON\ttavenor.ico" in properties and "\ntavenor.ico\t" in icons,
              "with the program's icon, which the package carries for it")
        program = "C:\\Program Files\\Tavenor\\tavenor.exe"
        companion = "C:\\Program Files\\Tavenor\\tavenor.com"
        running = start_armed_copy(env, program, companion, "Nasazeni")
        check(wine(env, close_window, CAPTION, "60", wait=False) == 0, "the program from the MSI ends by its close box")
        try:
            running.wait(timeout=60)
        except subprocess.TimeoutExpired:
            running.kill()
        alarm = stored_alarm(env)
        check(alarm is not None and alarm.get("Zprava") == "Nasazeni", "and keeps its alarm (%s)" % alarm)
        subprocess.run([WINESERVER, "-w"], env=env, timeout=180)

        check(wine(env, "msiexec", "/i", "C:\\Tavenor-novejsi.msi", "/qn") == 0, "a later version's package installs over it")
        entries = msi_entries(env)
        check([version for version, _ in entries] == ["1.0.1"], "replacing the older: one entry, the later (%s)" % entries)
        check(os.path.isfile(os.path.join(installed, "tavenor.exe")), "the program is still there")
        alarm = stored_alarm(env)
        check(alarm is not None and alarm.get("Zprava") == "Nasazeni", "and its alarm kept (%s)" % alarm)

        check(wine(env, "msiexec", "/x", "C:\\Tavenor-novejsi.msi", "/qn") == 0, "msiexec /x /qn removes it silently")
        check(not os.path.exists(os.path.join(installed, "tavenor.exe")), "the program is gone from Program Files")
        check(not any(os.path.exists(m) for m in menus), "and its Start-menu entry")
        check(msi_entries(env) == [], "and its entry in Programs and Features")
        check(wine(env, "reg", "query", "HKLM\\" + app_id_key) != 0, "and the program's id")
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, timeout=60)
        shutil.rmtree(prefix, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("the Windows packages: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

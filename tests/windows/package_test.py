#!/usr/bin/python3
"""The Windows packages under wine, as a user meets them:

    package_test.py INSTALLER ZIP CLOSE_WINDOW_EXE

runs on a virtual desktop (scripts/package-windows.sh --test starts one) in a wine prefix of its
own, made here and removed at the end (its wineserver stopped first, for that prefix only):

- the installer, silently (/S), puts the program, its console companion and its data into
  Program Files, the Start-menu entry "Tavenor", and the installed size in the uninstall entry;
- the installed program starts, and closed by its close box it stores the colour in
  %APPDATA%\\Orvelin\\Tavenor\\Color.dat, not in Program Files;
- the uninstaller, silently, removes the program, its entry and the Run value of the start at
  login, and leaves Color.dat;
- the portable zip (with the console companion) unpacked into a folder with Czech letters runs
  there and keeps Color.dat beside the executable.

Programs are started by argument vector only.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

WINE = "/usr/lib/wine/wine64" if os.path.exists("/usr/lib/wine/wine64") else shutil.which("wine64") or "wine"
WINESERVER = "/usr/lib/wine/wineserver" if os.path.exists("/usr/lib/wine/wineserver") else "wineserver"
CAPTION = "Tavenor 1.0 CZ"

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
    installer, portable_zip, close_window = sys.argv[1:4]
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
        check(wine(env, "C:\\Program Files\\Tavenor\\uninstall.exe", "/S") == 0, "the uninstaller runs silently")
        check(wine(env, "reg", "query", run_key, "/v", "Tavenor") != 0, "and the Run value \"Tavenor\"")
        check(not os.path.exists(installed), "the uninstaller removes the program's folder")
        check(not os.path.exists(start_menu), "and the Start-menu entry")
        check(wine(env, "reg", "query", "HKLM\\" + app_id_key) != 0 and wine(env, "reg", "query", "HKCU\\" + app_id_key) != 0,
              "and the program's id")
        check(len(colours) == 1 and os.path.isfile(colours[0]), "and leaves the user's Color.dat")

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

#!/usr/bin/python3
"""The Debian package, built from a build folder and unpacked into an empty root: its control
fields, its layout, whether apt would install it here, and the installed program started from
the unpacked tree in the installed run (its data from <root>/usr/share/tavenor, its state in the
user's config folder, nothing written beside the executable).

    /usr/bin/python3 tests/e2e/package_test.py <build folder> <output folder>

Exit status 0 on success, 77 when the accessibility layer cannot start here, 1 on a failure.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Skip, wait_for  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
LAYOUT = [
    "usr/bin/tavenor",
    "usr/share/tavenor/names.dat",
    "usr/share/tavenor/bmp/obnovit.bmp",
    "usr/share/tavenor/bmp/minimalizovat.bmp",
    "usr/share/tavenor/glyphs/menu-konec.bmp",
    "usr/share/tavenor/tavenor.png",
    "usr/share/applications/tavenor.desktop",
    "usr/share/icons/hicolor/48x48/apps/tavenor.png",
    "usr/share/icons/hicolor/scalable/apps/tavenor.svg",
]
RUN_TIME_PACKAGES = ["qt6-qpa-plugins", "libqt6widgets6", "libqt6dbus6", "gstreamer1.0-plugins-base",
                     "gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad", "timgm6mb-soundfont",
                     "fonts-dejavu-core"]


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=300, **kwargs).stdout


def build_package(build, work):
    output = os.path.join(work, "package")
    run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", output])
    packages = glob.glob(os.path.join(output, "tavenor_*.deb"))
    check(len(packages) == 1, "cpack made one package, not %r" % packages)
    return packages[0]


def check_control(package):
    field = lambda name: run(["dpkg-deb", "-f", package, name]).strip()
    check(field("Package") == "tavenor", "the package is called tavenor")
    depends = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
    for needed in RUN_TIME_PACKAGES:
        check(needed in depends, "the package depends on %s: %r" % (needed, depends))
    print("package %s %s, depends on %s" % (field("Package"), field("Version"), ", ".join(depends)))


def check_installable(package):
    if shutil.which("apt-get") is None:
        print("no apt-get here: the install is not simulated")
        return
    # A simulation only: it resolves the dependencies against this system and changes nothing.
    out = subprocess.run(["apt-get", "install", "--simulate", "--no-install-recommends", package],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    check(out.returncode == 0, "apt would install the package:\n" + out.stdout)
    print("apt would install it: " + (out.stdout.strip().splitlines() or [""])[-1])


def unpack(package, work):
    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", package, root])
    for path in LAYOUT:
        check(os.path.exists(os.path.join(root, path)), "the package installs %s" % path)
    entry = open(os.path.join(root, "usr/share/applications/tavenor.desktop"), encoding="utf-8").read()
    for line in ("Exec=tavenor", "Icon=tavenor", "Name[cs]=Tavenor"):
        check(line in entry.splitlines(), "the desktop entry has %s" % line)
    return root


def run_installed(root, out_folder):
    desktop = Desktop(out_folder)
    try:
        desktop.start()
        executable = os.path.join(root, "usr/bin/tavenor")
        desktop.run_program(executable)
        app = desktop.application()
        main = desktop.window(app, MAIN, timeout=30)
        # A missing names.dat would have shown the default error report before the window.
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            check(child.getRoleName() != "alert", "no error box at start, but %r: %r" % (child.name, desktop.texts(child)))
        name_day = desktop.find(main, "the name-day line",
                                lambda a: a.getRoleName() == "label" and a.name and
                                a.name != "Den obnovy samostatného českého státu, Nový rok" and
                                ("Svátek" in a.name or "svátek" in a.name or "," in a.name or "Den" in a.name))
        print("installed run: name day %r" % name_day.name)
        desktop.screenshot(MAIN, "installed-main.png")

        state = os.path.join(desktop.config_home, "Orvelin", "Tavenor")
        wait_for("Color.dat in the config folder", lambda: os.path.exists(os.path.join(state, "Color.dat")), 10)
        # Closing the main window ends the program and stores the alarm state in the hive.
        desktop.close_window(MAIN)
        try:
            status = desktop.program.wait(20)
        except subprocess.TimeoutExpired:
            raise AssertionError("closing the main window did not end the program")
        check(status == 0, "the program ended with status %d" % status)
        hive = os.path.join(state, "registry.reg")
        check(os.path.exists(hive), "the close stored the hive in %s" % hive)
        text = open(hive, encoding="utf-8").read()
        check("\\SOFTWARE\\Orvelin\\Tavenor\\" in text and '"Alarm"=dword:' in text,
              "the hive holds the user's key with the alarm flag:\n" + text)
        beside = [name for name in os.listdir(os.path.join(root, "usr/bin")) if name != "tavenor"]
        check(not beside, "an installed run writes nothing beside its executable: %r" % beside)
        check(not os.path.exists(os.path.join(root, "usr/share/tavenor/Color.dat")),
              "nor into its read-only data folder")
        print("installed run: state in %s: %s" % (state, sorted(os.listdir(state))))
    finally:
        desktop.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    build, out_folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_folder, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tavenor-package-")
    try:
        package = build_package(build, work)
        check_control(package)
        check_installable(package)
        root = unpack(package, work)
        run_installed(root, out_folder)
        return 0
    except Skip as reason:
        print("SKIPPED: %s" % reason)
        return 77
    except subprocess.CalledProcessError as failure:
        print("%s failed:\n%s" % (failure.cmd, failure.stdout))
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

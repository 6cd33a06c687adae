#!/usr/bin/python3
"""The Debian package, built from a build folder and unpacked into an empty root: its control
fields, its layout, what Debian's checkers say of it (lintian with no error or warning, the
AppStream file and the desktop entry valid, the executable hardened), whether apt would install it
here, and the installed program started from the unpacked tree in the installed run (its data from
<root>/usr/share/tavenor, its state in the user's config folder, nothing written beside the
executable).

    /usr/bin/python3 tests/e2e/package_test.py <build folder> <output folder>

Exit status 0 on success, 77 when the accessibility layer cannot start here, 1 on a failure.
"""

import datetime
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calendar_lines  # noqa: E402
from desktop import Desktop, FakeClock, Skip, wait_for, without_fake_clock  # noqa: E402
from program_test import wait_for_calendar  # noqa: E402

MAIN = "Tavenor 1.0 CZ"
# The installed run starts on a clock set to 8 May, a day whose line comes from the name-day file.
CLOCK_DAY = datetime.date(2027, 5, 8)
APP_ID = "cz.orvelin.Tavenor"
LAYOUT = [
    "usr/bin/tavenor",
    "usr/share/tavenor/names.dat",
    "usr/share/tavenor/bmp/obnovit.bmp",
    "usr/share/tavenor/bmp/minimalizovat.bmp",
    "usr/share/tavenor/glyphs/menu-konec.bmp",
    "usr/share/tavenor/tavenor.png",
    "usr/share/applications/%s.desktop" % APP_ID,
    "usr/share/icons/hicolor/48x48/apps/%s.png" % APP_ID,
    "usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
    "usr/share/metainfo/%s.metainfo.xml" % APP_ID,
    "usr/share/dbus-1/interfaces/cz.orvelin.Tavenor1.xml",
    "usr/share/man/man1/tavenor.1.gz",
    "usr/share/man/cs/man1/tavenor.1.gz",
    "usr/share/doc/tavenor/copyright",
    "usr/share/doc/tavenor/changelog.Debian.gz",
]
# libqt6gui6 holds the xcb platform plugin; the Czech Qt translation is loaded at start.
RUN_TIME_PACKAGES = ["libqt6gui6", "qt6-translations-l10n", "libqt6widgets6", "libqt6dbus6",
                     "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "fonts-dejavu-core"]
RECOMMENDED_PACKAGES = ["qt6-wayland", "gstreamer1.0-plugins-bad", "timgm6mb-soundfont"]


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
    check("qt6-qpa-plugins" not in depends, "qt6-qpa-plugins holds no plugin the program uses")
    doubled = sorted({name for name in depends if depends.count(name) > 1})
    check(not doubled, "no package is named twice in Depends: %r" % doubled)
    recommends = [d.strip().split(" ")[0] for d in field("Recommends").split(",")]
    for wanted in RECOMMENDED_PACKAGES:
        check(wanted in recommends, "the package recommends %s: %r" % (wanted, recommends))
    check("@" in field("Maintainer"), "the maintainer has an address: %r" % field("Maintainer"))
    print("package %s %s, depends on %s, recommends %s" % (field("Package"), field("Version"), ", ".join(depends),
                                                          ", ".join(recommends)))


def check_debug_symbols(package, root):
    """The debug information in a package of its own, as Debian's automatic -dbgsym packages
    have it: found by the executable's build ID, and lintian-clean."""
    folder = os.path.dirname(package)
    found = glob.glob(os.path.join(folder, "tavenor-dbgsym_*.ddeb"))
    check(len(found) == 1, "cpack made one debug symbols package, not %r" % found)
    field = lambda name: run(["dpkg-deb", "-f", found[0], name]).strip()
    notes = run(["readelf", "-n", os.path.join(root, "usr/bin/tavenor")])
    build_id = notes.split("Build ID:", 1)[1].split()[0] if "Build ID:" in notes else ""
    check(build_id and field("Build-Ids") == build_id,
          "the debug package is for this executable's build ID %r: %r" % (build_id, field("Build-Ids")))
    check(field("Depends") == "tavenor (= %s)" % field("Version"), "it belongs to its package: %r" % field("Depends"))
    listing = run(["dpkg-deb", "--contents", found[0]])
    debug_file = "./usr/lib/debug/.build-id/%s/%s.debug" % (build_id[:2], build_id[2:])
    check(debug_file in listing, "it holds %s:\n%s" % (debug_file, listing))
    stripped = run(["file", os.path.join(root, "usr/bin/tavenor")])
    check(", stripped" in stripped, "the executable in the package itself is stripped: %s" % stripped)
    # lintian takes a package by its ending: the same file as .deb.
    as_deb = os.path.join(folder, "dbgsym-for-lintian.deb")
    shutil.copyfile(found[0], as_deb)
    out = subprocess.run(["lintian", "--pedantic", "--allow-root", as_deb], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=300).stdout
    bad = [line for line in out.splitlines() if line[:2] in ("E:", "W:")]
    check(not bad, "lintian reports nothing wrong in the debug package:\n" + "\n".join(bad))
    print("debug symbols: %s, %s (build ID %s)" % (os.path.basename(found[0]), debug_file[1:], build_id))


def check_manuals(root):
    """The manual page in English in man1 and in Czech in cs/man1, each rendered by man without
    a warning."""
    pages = {"usr/share/man/man1/tavenor.1.gz": ("NAME", "SYNOPSIS", "OPTIONS"),
             "usr/share/man/cs/man1/tavenor.1.gz": ("JMÉNO", "POUŽITÍ", "VOLBY")}
    for page, headings in pages.items():
        shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", os.path.join(root, page)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60,
                               env=dict(without_fake_clock(os.environ), MANWIDTH="80", LC_ALL="C.UTF-8",
                                        MAN_KEEP_FORMATTING=""))
        check(shown.returncode == 0 and not shown.stderr.strip(), "man shows %s without a warning:\n%s" % (page, shown.stderr))
        for heading in headings:
            check(heading in shown.stdout, "%s has its %s section" % (page, heading))
        print("manual page %s: %s" % (page, shown.stdout.strip().splitlines()[0]))


def check_entry_languages(root):
    """English in the desktop entry's untranslated keys, which an English (or any other) menu
    shows, and Czech under [cs]."""
    entry = open(os.path.join(root, "usr/share/applications/%s.desktop" % APP_ID), encoding="utf-8").read()
    keys = dict(line.split("=", 1) for line in entry.splitlines() if "=" in line)
    czech_letters = set("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ")
    for key in ("GenericName", "Comment", "Keywords"):
        check(key in keys and not czech_letters & set(keys[key]), "%s is in English: %r" % (key, keys.get(key)))
        translated = keys.get(key + "[cs]", "")
        check(czech_letters & set(translated), "%s[cs] is in Czech: %r" % (key, translated))
        print("desktop entry %s=%s, %s[cs]=%s" % (key, keys[key], key, translated))


def check_lintian(package):
    """No error and no warning; information and pedantic notes are printed and may stay."""
    out = subprocess.run(["lintian", "--display-info", "--pedantic", "--allow-root", package],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300).stdout
    tags = [line for line in out.splitlines() if line[:2] in ("E:", "W:", "I:", "P:", "X:", "O:")]
    for line in tags:
        print("lintian: " + line)
    bad = [line for line in tags if line[:2] in ("E:", "W:")]
    check(not bad, "lintian reports no errors and no warnings:\n" + "\n".join(bad))


def check_metadata(root):
    metainfo = os.path.join(root, "usr/share/metainfo/%s.metainfo.xml" % APP_ID)
    out = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain", metainfo],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    check(out.returncode == 0, "appstreamcli validates the AppStream file:\n" + out.stdout)
    text = open(metainfo, encoding="utf-8").read()
    for wanted in ("<id>%s</id>" % APP_ID, '<summary xml:lang="cs">', "<summary>", "<screenshot",
                   '<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID):
        check(wanted in text, "the AppStream file has %s" % wanted)
    entry = os.path.join(root, "usr/share/applications/%s.desktop" % APP_ID)
    out = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, timeout=60)
    check(out.returncode == 0 and not out.stdout.strip(), "desktop-file-validate passes:\n" + out.stdout)
    print("AppStream file and desktop entry valid")


def cache_values(build):
    values = {}
    for line in open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8").read().splitlines():
        if ":" in line and "=" in line and not line.startswith(("#", "//")):
            name, value = line.split("=", 1)
            values[name.split(":", 1)[0]] = value
    return values


def check_hardening(build, root):
    """The optimised builds, the ones a package is made from, are hardened as Debian's are. The
    sanitizer and fuzz builds are not: their checks replace the fortified calls."""
    executable = os.path.join(root, "usr/bin/tavenor")
    cache = cache_values(build)
    if cache.get("CMAKE_BUILD_TYPE") not in ("Release", "RelWithDebInfo", "MinSizeRel"):
        print("a debug build: the hardening flags are for the optimised builds, not checked here")
        return
    checked_builds = [option for option in ("TAVENOR_SANITIZE", "TAVENOR_FUZZ")
                      if cache.get(option, "OFF").upper() in ("ON", "1", "TRUE", "YES")]
    if checked_builds:
        print("a %s build: it has checks of its own instead of the hardening flags, not checked here"
              % " and ".join(checked_builds))
        return
    dynamic = run(["readelf", "--dynamic", executable])
    check("BIND_NOW" in dynamic and "NOW" in dynamic, "the executable is bound at start (BIND_NOW):\n" + dynamic)
    headers = run(["readelf", "--program-headers", executable])
    check("GNU_RELRO" in headers, "its relocations are read-only after start (RELRO)")
    symbols = run(["readelf", "--dyn-syms", "--wide", executable])
    check("__stack_chk_fail" in symbols, "it is built with the stack protector")
    check("_chk@" in symbols.replace("__stack_chk_fail@", ""), "it calls the checked string functions (_FORTIFY_SOURCE)")
    print("hardened: BIND_NOW, RELRO, stack protector, fortified calls")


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
    entry = open(os.path.join(root, "usr/share/applications/%s.desktop" % APP_ID), encoding="utf-8").read()
    for line in ("Exec=tavenor", "Icon=" + APP_ID, "Name[cs]=Tavenor"):
        check(line in entry.splitlines(), "the desktop entry has %s" % line)
    return root


def run_installed(root, out_folder):
    desktop = Desktop(out_folder, clock=FakeClock(CLOCK_DAY.isoformat() + " 08:15:00"))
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
        # The installed names.dat is found and read: the day's line is the one its file gives.
        names = calendar_lines.read_names(os.path.join(root, "usr/share/tavenor/names.dat"))
        date, name_day = wait_for_calendar(desktop, main, CLOCK_DAY, names)
        print("installed run on %s: name day %r" % (date, name_day))
        desktop.screenshot(MAIN, "installed-main.png")

        state = os.path.join(desktop.config_home, "Orvelin", "Tavenor")
        wait_for("Color.dat in the config folder", lambda: os.path.exists(os.path.join(state, "Color.dat")), 10)
        # Closing the main window ends the program and stores the alarm state in the hive.
        desktop.close_window(MAIN)
        try:
            status = desktop.program.wait(20)
        except subprocess.TimeoutExpired:
            raise AssertionError("closing the main window did not end the program within 20 s")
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
    except Exception:
        print("--- what the program shows ---")
        print(desktop.describe())
        log = os.path.join(out_folder, "program.log")
        if os.path.exists(log):
            print("--- the program's output ---")
            print(open(log, encoding="utf-8", errors="replace").read())
        raise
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
        check_lintian(package)
        check_installable(package)
        root = unpack(package, work)
        check_debug_symbols(package, root)
        check_manuals(root)
        check_entry_languages(root)
        check_metadata(root)
        check_hardening(build, root)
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

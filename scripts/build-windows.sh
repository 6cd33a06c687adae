#!/usr/bin/env bash
# Cross-builds Tavenor for 64-bit Windows (MinGW-w64, cmake/mingw-w64-x86_64.cmake) in
# build-windows/ and runs its tests under wine64.
#
#   bash scripts/build-windows.sh            build, then run the tests under wine
#   bash scripts/build-windows.sh --build    build only
#
# The tests run in a wine prefix of their own, made in a fresh temporary folder and removed at the
# end (its wineserver is stopped first, for that prefix only), with wine's debug output off.
# TAVENOR_BUILD_DIR chooses another build folder, TAVENOR_WINDOWS_JOBS the parallel jobs
# (default: the cores, at most 6; wine runs one wineserver per prefix, so more jobs gain little).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

build_dir="${TAVENOR_BUILD_DIR:-$top/build-windows}"
cores="$(nproc)"
jobs="${TAVENOR_WINDOWS_JOBS:-$(( cores < 6 ? cores : 6 ))}"

# The Windows executables: the tests, the program and its console companion, and the helper the
# package test closes it with.
targets=(sysutils_test data_test os_test vcl_test program_test soak_test crash_test mci_test
         win32ui_test program_win32_test tavenor tavenor_com close_window tavenor_recording_power window_probe)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Debian's wine64 package keeps its programs in /usr/lib/wine; the wine package would add
# wrappers on PATH.
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"
export WINEDEBUG=-all
prefix=""
stop_wine() {
  if [ -n "$prefix" ]; then
    WINEPREFIX="$prefix" "$wineserver" -k || true
    rm -rf "$prefix"
  fi
}
trap stop_wine EXIT

# Discovering the tests runs each executable under wine once, already at build time.
prefix="$(mktemp -d "${TMPDIR:-/tmp}/tavenor-wine.XXXXXX")"
export WINEPREFIX="$prefix"
# wine's MCI plays nothing without a sound device: an ALSA output that discards the sound.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$prefix/asound.conf"
export ALSA_CONFIG_PATH="$prefix/asound.conf"

# CI fails on any compiler warning, as in the Linux build.
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVENOR_WERROR="$werror" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}"
ninja -C "$build_dir" -j "$jobs" "${targets[@]}"

if [ "${1:-}" = "--build" ]; then
  exit 0
fi

# The native windows' tests need a display; wine draws the windows' frames itself and hands them
# to no window manager (there is none on the virtual desktop: a managed window would wait for one
# at every hide).
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null
"$wineserver" -w

# Only the executables built above are run (ctest lists the others as "_NOT_BUILT"), on a
# virtual desktop of their own (scripts/virtual_desktop.py: Xvfb, a tray host).
(cd "$build_dir" && /usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
   ctest --output-on-failure -j "$jobs" --timeout 300 -E '_NOT_BUILT$')

# The whole program's suites once more from a folder with Czech letters in its path, as a user's
# desktop folder may be, with the temporary folders (where each test keeps its program folder, its
# bitmaps, names.dat, Color.dat and sounds) below it too: every file the program opens must go
# through wide paths, never through the ANSI code page. The working folder stays on the build
# tree, where the tests' own sources are found. The session-end tests are left out here: they
# capture standard error through GoogleTest, which makes its file in the ANSI name of the temporary
# folder, and that code page has no "ř".
echo "== the program from a folder with Czech letters =="
czech_folder='C:\users\Public\Jiří\Plocha\Tavenor'
czech_unix="$prefix/drive_c/users/Public/Jiří/Plocha/Tavenor"
mkdir -p "$czech_unix/Temp"
czech_suites=(program_test.exe program_win32_test.exe soak_test.exe)
for suite in "${czech_suites[@]}"; do cp "$build_dir/tests/$suite" "$czech_unix/"; done
"$wine" reg export 'HKCU\Environment' 'C:\environment.reg' /y >/dev/null
for variable in TEMP TMP; do
  "$wine" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d "$czech_folder\Temp" /f >/dev/null
done
"$wineserver" -w
(cd "$build_dir/tests" && /usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
   bash -c 'for suite in "${@:2}"; do "$0" "$1\\$suite" --gtest_brief=1 --gtest_filter=-SessionEndTest.* || exit 1; done' \
   "$wine" "$czech_folder" "${czech_suites[@]}")
"$wine" reg import 'C:\environment.reg' >/dev/null
"$wineserver" -w

# The program's windows once more on a screen of 144 dots per inch (150 %): they declare
# themselves aware of each screen's density, so every place and font must scale by itself.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
"$wineserver" -w
echo "== the program's windows at 144 dots per inch =="
(cd "$build_dir/tests" && /usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
   "$wine" program_win32_test.exe --gtest_filter='*Behaviour.*:NativeWindowTest.*')

# Two starts of the program as a user makes them, in a wine prefix of the test's own: one copy
# per session, and a saved power alarm that fires once (with stand-in power calls).
echo "== two starts of the program =="
/usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
  /usr/bin/python3 "$top/tests/windows/single_copy_test.py" "$build_dir"

# The command line as a client of the running copy: arming, --stav and --zrusit.
echo "== the command line =="
/usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
  /usr/bin/python3 "$top/tests/windows/command_line_test.py" "$build_dir"

# The installed-run rule for an executable in a folder the user cannot write (Color.dat then goes
# to %APPDATA%): root writes everywhere, so the test runs as an unprivileged user, in a wine prefix
# of that user's, from a folder of root's holding the test and names.dat.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  nobody=65534
  restricted="$(mktemp -d "${TMPDIR:-/tmp}/tavenor-installed.XXXXXX")"
  user_home="$(mktemp -d "${TMPDIR:-/tmp}/tavenor-user.XXXXXX")"
  chmod 755 "$restricted"
  cp "$build_dir/tests/os_test.exe" "$build_dir/names.dat" "$restricted/"
  chown "$nobody:$nobody" "$user_home"
  as_user=(setpriv --reuid="$nobody" --regid="$nobody" --clear-groups
           env HOME="$user_home" WINEPREFIX="$user_home/wine" WINEDEBUG=-all TAVENOR_EXPECT_INSTALLED_RUN=1)
  status=0
  "${as_user[@]}" "$wine" "$restricted/os_test.exe" \
    --gtest_filter='Win32RealFolders.AnExecutableInAFolderTheUserCannotWriteKeepsColorDatInAppData' || status=$?
  "${as_user[@]}" "$wineserver" -k || true
  rm -rf "$restricted" "$user_home"
  [ "$status" = 0 ] || { echo "build-windows: the installed-run test failed" >&2; exit 1; }
fi


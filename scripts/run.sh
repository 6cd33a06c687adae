#!/usr/bin/env bash
# Builds Tavenor and starts it from the build tree (a portable run: names.dat, bmp/ and Color.dat
# beside the executable; the saved alarm in ~/.config/Orvelin/Tavenor/registry.reg).
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the program simply runs on it. Without one it runs
# on a virtual desktop (scripts/virtual_desktop.py: Xvfb, a tray host and a session bus of its
# own), writes a screenshot once the main window is shown and keeps running until Ctrl+C.
# TAVENOR_RUN_SECONDS=N ends it after N seconds instead, for checking the command without anyone
# at the keyboard.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash scripts/install-deps.sh
# TAVENOR_BUILD_DIR chooses another build folder than build/.
build_dir="${TAVENOR_BUILD_DIR:-$top/build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$build_dir" tavenor tavenor_data
program="$build_dir/tavenor"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

echo "run: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set);"
echo "run: starting Tavenor on a virtual X display (Xvfb) with a tray host and a session bus."
desktop=(/usr/bin/python3 "$top/scripts/virtual_desktop.py" run
  --window "Tavenor 1.0 CZ" --screenshot "$build_dir/run-screenshot.png")
[ -z "${TAVENOR_RUN_SECONDS:-}" ] || desktop+=(--seconds "$TAVENOR_RUN_SECONDS")
exec "${desktop[@]}" -- "$program" "$@"

#!/usr/bin/env bash
# Builds Tavenor and starts it from the build tree (a portable run: names.dat, bmp/ and Color.dat
# beside the executable; the saved alarm in ~/.config/Orvelin/Tavenor/registry.reg).
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the program simply runs on it. Without one it runs
# on a virtual X display (Xvfb) with a tray host (trayer) and a session bus of its own, writes a
# screenshot after a few seconds and keeps running until Ctrl+C. TAVENOR_RUN_SECONDS=N ends it
# after N seconds instead, for checking the command without anyone at the keyboard.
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

pids=()
bus_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # Stopped in reverse order of starting: the program first, the display last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A display number nobody uses: no lock file and no socket.
display_number=99
while [ -e "/tmp/.X${display_number}-lock" ] || [ -e "/tmp/.X11-unix/X${display_number}" ]; do
  display_number=$((display_number + 1))
done
export DISPLAY=":${display_number}"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "run: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "run: Xvfb did not answer on $DISPLAY" >&2; exit 1; }

# A session bus for the program alone (Qt would otherwise start one that outlives it).
bus_info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus_info")"
bus_pid="$(sed -n 2p <<<"$bus_info")"

# The tray host, so the program's icon has a notification area to live in.
trayer --edge top --align right --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
pids+=($!)
sleep 1

"$program" "$@" &
program_pid=$!
pids+=("$program_pid")

sleep 4
screenshot="$build_dir/run-screenshot.png"
if kill -0 "$program_pid" 2>/dev/null; then
  import -window root "$screenshot"
  echo "run: Tavenor is running on $DISPLAY; a screenshot of the screen is in $screenshot"
else
  wait "$program_pid" || true
  echo "run: Tavenor ended before the screenshot" >&2
  exit 1
fi

if [ -n "${TAVENOR_RUN_SECONDS:-}" ]; then
  echo "run: ending after ${TAVENOR_RUN_SECONDS} seconds (TAVENOR_RUN_SECONDS)"
  end=$((SECONDS + TAVENOR_RUN_SECONDS))
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$program_pid" 2>/dev/null; do
    sleep 1
  done
else
  echo "run: press Ctrl+C to end it"
  wait "$program_pid" || true
fi

#!/usr/bin/env bash
# Measures what Tavenor costs, side by side with a minimal Qt Widgets program of ours in the same
# run (bench/baseline: one 515×343 window of about thirty controls, a tray icon, a 500 ms timer
# rewriting two labels and the tooltip), and with Debian's kshutdown, a shutdown timer of the same
# kind, as a third column (installed for the run when it is missing).
# Not a test: it prints figures and the targets they are held against (bench/report.py makes the
# table), and fails on nothing.
# Each program starts with a config folder and a session bus of its own, so no program hands over
# to another copy on a shared bus, and none reads another's state.
#
#   bash scripts/bench.sh                 BENCH_RUNS runs (default 5) of each measurement, the
#                                         late figures after BENCH_SECONDS (default 60 s)
#   BENCH_LONG=1 bash scripts/bench.sh    the late figures after 10 minutes instead
#   BENCH_JOBS=N                          build with N jobs (default: all cores)
#   BENCH_PARTS="startup desktop"         only these parts: startup, keys, side, focused,
#                                         desktop, tick, hive, sound (default: all)
#
# On a virtual desktop of its own (scripts/virtual_desktop.py: Xvfb, a tray host), a Release build
# in build-bench/:
#   start-up     exec to the main window mapped (bench_mapwait waits for its MapNotify)
#   memory       RSS, PSS and private (USS) from /proc/PID/smaps_rollup, 10 s after the start and
#                at the end; the programs of one run run side by side, so PSS splits the shared
#                libraries among them alike
#   CPU          time on the CPU per minute (all threads' /proc/PID/task/*/schedstat, finer than
#                utime+stime) between 10 s and the end, in four modes side by side: idle and with
#                an alarm counting down (Tavenor: an alarm-clock alarm a day ahead, put in the hive
#                before the start; KShutdown: "--test 1h", which counts an hour down to nothing),
#                each with the window shown and hidden in the tray (Tavenor minimized into it;
#                KShutdown started there with "--init")
#   wake-ups     voluntary context switches of all threads per minute, same window
#                (no window has the input focus meanwhile, so no caret blinks in any)
#   focused      CPU and wake-ups the same way with the window shown and holding the input focus,
#                as a user has it: each program alone on the display, one after the other (only
#                one window can hold the focus), its window focused as a click would; held against
#                the baseline, whose window has a text field with a caret as Tavenor's has
#   desktop      what a program costs the rest of the desktop while it counts down in the tray:
#                each program alone, in the tray and counting (Tavenor armed and hidden, KShutdown
#                "--init --test 1h"), with a StatusNotifierItem panel on its session bus
#                (bench/sni_panel.py, which reads an item's properties again at each change it is
#                told of, as a desktop's panel does): the wake-ups of the program, of its session
#                bus daemon, of the panel and of the display's XEmbed tray host
#   tick         Google Benchmark of one tick on the headless backend (bench/TickBenchmark.cpp)
#   hive size    start-up of the program with a hive of 1,000, 10,000 and 100,000 other keys;
#                the start's restore and an arming's store against hives of 1,000, 10,000 and
#                100,000 keys, of 100 MB in one value, and of 1 GB (set aside) (bench/HiveBenchmark.cpp)
#   simulation   simulated days per second of wall time on the headless backend
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

runs="${BENCH_RUNS:-5}"
if [ "${BENCH_LONG:-}" = "1" ]; then late=600; else late="${BENCH_SECONDS:-60}"; fi
# The rates are taken between the early sample at 10 s and the late one, so the late one must
# come after it.
if ! [[ "$late" =~ ^[0-9]+$ ]] || [ "$late" -le 10 ]; then
  echo "bench: BENCH_SECONDS must be a whole number above 10 (got $late)" >&2
  exit 2
fi

desktop="$top/scripts/virtual_desktop.py"
# The script runs itself again on a virtual desktop of its own.
if [ "${TAVENOR_VIRTUAL_DESKTOP:-}" != "1" ]; then
  bash scripts/install-deps.sh
  # The third column; a bench's baseline, not something the program or its tests need.
  if ! command -v kshutdown >/dev/null 2>&1; then
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends kshutdown >/dev/null
  fi
  exec /usr/bin/python3 "$desktop" run --size 1280x1024 -- bash "$top/scripts/bench.sh" "$@"
fi

build="$top/build-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVENOR_BENCH=ON -DTAVENOR_TESTS=OFF >/dev/null
ninja -C "$build" -j "${BENCH_JOBS:-$(nproc)}" tavenor tavenor_data bench_baseline bench_mapwait bench_tick bench_store_alarm bench_hive bench_sound_soak >/dev/null

# Whether a part of the bench is to run (BENCH_PARTS, all by default).
wanted() {
  [ -z "${BENCH_PARTS:-}" ] || [[ " $BENCH_PARTS " == *" $1 "* ]]
}

work="$(mktemp -d -t tavenor-bench-XXXXXX)"
samples="$work/samples.tsv"
: >"$samples"

# The programs still running, each with its bus (only these are ever signalled: a process id
# may be reused once its process has ended).
declare -A bus_of=()
cleanup() {
  for pid in "${!bus_of[@]}"; do kill -- "-$pid" 2>/dev/null || true; kill "${bus_of[$pid]}" 2>/dev/null || true; done
  for pid in "${!panel_of[@]}"; do kill "${panel_of[$pid]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# name|window title (a shell pattern)|command
programs=("tavenor|Tavenor 1.0 CZ|$build/tavenor" "baseline|Baseline 1.0|$build/bench/bench_baseline")
if command -v kshutdown >/dev/null 2>&1; then
  programs+=("kshutdown|*KShutdown*|$(command -v kshutdown)")
fi

# A config folder of its own for each start; "armed" puts an alarm-clock alarm a day ahead in it,
# with the program's own writer.
new_config() {
  local folder
  folder="$(mktemp -d "$work/config-XXXXXX")"
  if [ "${1:-}" = "armed" ]; then
    XDG_CONFIG_HOME="$folder" "$build/bench/bench_store_alarm"
  elif [ "${1:-}" = "keys" ]; then
    # The user's hive among $2 keys of other programs, with an alarm a day ahead to restore.
    "$build/bench/bench_hive" --write-hive "$folder/Orvelin/Tavenor/registry.reg" "$2"
  fi
  echo "$folder"
}

# The panel on a program's bus while with_panel is set (the desktop's cost), by the program's pid.
declare -A panel_of=()
with_panel=""

# Starts a program with a config folder and a session bus of its own and waits for its window
# (its title a shell pattern; "-" for a program that starts in the tray, given 3 s instead).
# Sets started_ms (or "timeout", or "hidden") and started_pid.
start_program() {
  local title="$1" command="$2" config="$3" address bus panel=""
  shift 3
  local wait=("$title" 30000)
  [ "$title" != "-" ] || wait=(--hidden 3000)
  read -r address bus < <(/usr/bin/python3 "$desktop" session-bus)
  if [ -n "$with_panel" ]; then
    # The panel is there before the program, as on a desktop: a tray icon looks for it once.
    : >"$work/panel.reads"
    DBUS_SESSION_BUS_ADDRESS="$address" PYTHONPATH="$top/tests/e2e" \
      /usr/bin/python3 "$top/bench/sni_panel.py" "$work/panel.reads" >"$work/panel.out" 2>>"$work/programs.log" &
    panel=$!
    for _ in $(seq 1 100); do grep -q sni_panel "$work/panel.out" 2>/dev/null && break; sleep 0.1; done
  fi
  read -r started_ms started_pid < <(DBUS_SESSION_BUS_ADDRESS="$address" XDG_CONFIG_HOME="$config" \
    "$build/bench/bench_mapwait" "${wait[@]}" "$command" "$@" 2>>"$work/programs.log")
  bus_of["$started_pid"]="$bus"
  [ -z "$panel" ] || panel_of["$started_pid"]="$panel"
  if [ "$started_ms" = "timeout" ]; then
    echo "bench: no window \"$title\" within 30 s from $command; left out of this run" \
      "(the programs' output: $work/programs.log, kept until the end)" >&2
  fi
}

# Ends a program (its process group: bench_mapwait starts it in one of its own) and its bus.
stop_program() {
  kill -- "-$1" 2>/dev/null || kill "$1" 2>/dev/null || true
  local ended=""
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  [ -n "$ended" ] || kill -9 -- "-$1" 2>/dev/null || kill -9 "$1" 2>/dev/null || true
  kill "${bus_of[$1]}" 2>/dev/null || true
  unset "bus_of[$1]"
  if [ -n "${panel_of[$1]:-}" ]; then
    kill "${panel_of[$1]}" 2>/dev/null || true
    wait "${panel_of[$1]}" 2>/dev/null || true
    unset "panel_of[$1]"
  fi
}

# The voluntary context switches of all a process's threads.
switches_of() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}

# "<rss kB> <pss kB> <uss kB> <cpu ticks> <voluntary switches> <gst plugins mapped>"
sample() {
  local pid="$1"
  local rss pss uss cpu switches gst
  rss="$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")"
  pss="$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")"
  uss="$(awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s}' "/proc/$pid/smaps_rollup")"
  # Time on the CPU of all threads, in ns (finer than utime+stime's clock ticks).
  cpu="$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}')"
  switches="$(cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}')"
  gst="$(grep -c 'gstreamer-1.0/libgst' "/proc/$pid/maps" || true)"
  echo "$rss $pss $uss $cpu $switches $gst"
}

if wanted startup; then
echo "bench: start-up, $runs runs each"
for run in $(seq 1 "$runs"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name title command <<<"$entry"
    start_program "$title" "$command" "$(new_config)"
    echo -e "$name\tstartup_ms\t$started_ms" >>"$samples"
    stop_program "$started_pid"
  done
done
fi

if wanted keys; then
echo "bench: start-up with a hive of 1,000, 10,000 and 100,000 other keys, $runs runs each"
for run in $(seq 1 "$runs"); do
  for keys in 1000 10000 100000; do
    start_program "Tavenor 1.0 CZ" "$build/tavenor" "$(new_config keys "$keys")"
    echo -e "tavenor\tstartup_ms_keys_$keys\t$started_ms" >>"$samples"
    stop_program "$started_pid"
  done
done
fi

# Writes the figures of one program between two samples; mode: idle, armed or focused.
record_rates() {
  local name="$1" mode="$2" early="$3" final="$4" minutes
  read -r rss0 pss0 uss0 cpu0 sw0 gst0 <<<"$early"
  read -r rss1 pss1 uss1 cpu1 sw1 gst1 <<<"$final"
  minutes="$(echo "($late - 10) / 60" | bc -l)"
  {
    if [ "$mode" != "focused" ]; then
      echo -e "$name\trss10_kB_$mode\t$rss0"
      echo -e "$name\tpss10_kB_$mode\t$pss0"
      echo -e "$name\tuss10_kB_$mode\t$uss0"
      echo -e "$name\trssend_kB_$mode\t$rss1"
      echo -e "$name\tpssend_kB_$mode\t$pss1"
      echo -e "$name\tussend_kB_$mode\t$uss1"
      echo -e "$name\tgst_plugins_mapped_$mode\t$gst1"
    fi
    echo -e "$name\tcpu_ms_per_min_$mode\t$(echo "($cpu1 - $cpu0) / 1000000 / $minutes" | bc -l)"
    echo -e "$name\twakeups_per_min_$mode\t$(echo "($sw1 - $sw0) / $minutes" | bc -l)"
  } >>"$samples"
}

# Starts one program of the side-by-side runs in a mode: idle or armed, each shown or hidden in
# the tray (hidden, hiddenarmed). The baseline has one mode. Sets started_ms and started_pid.
start_in_mode() {
  local name="$1" title="$2" command="$3" mode="$4"
  case "$name" in
    tavenor)
      local alarm=""
      [[ "$mode" != *armed ]] || alarm=armed
      start_program "$title" "$command" "$(new_config "$alarm")"
      if [[ "$mode" == hidden* ]] && [ "$started_ms" != "timeout" ]; then
        # Minimized, as by the user: the program hides into the tray.
        "$build/bench/bench_mapwait" --iconify "$title" "$started_pid" 2>>"$work/programs.log" ||
          echo "bench: Tavenor did not hide into the tray ($mode)" >&2
      fi
      ;;
    kshutdown)
      local options=()
      [[ "$mode" != *armed ]] || options+=(--test 1h)
      if [[ "$mode" == hidden* ]]; then
        start_program - "$command" "$(new_config)" --init "${options[@]}"
      else
        start_program "$title" "$command" "$(new_config)" "${options[@]}"
      fi
      ;;
    *)
      start_program "$title" "$command" "$(new_config)"
      ;;
  esac
}

if wanted side; then
echo "bench: memory, CPU and wake-ups, $runs runs of ${late} s each (BENCH_LONG=1 for 10 minutes)"
for run in $(seq 1 "$runs"); do
  declare -A running=()
  for entry in "${programs[@]}"; do
    IFS='|' read -r name title command <<<"$entry"
    modes=(idle hidden armed hiddenarmed)
    [ "$name" != "baseline" ] || modes=(idle)
    for mode in "${modes[@]}"; do
      start_in_mode "$name" "$title" "$command" "$mode"
      [ "$started_ms" = "timeout" ] || running["$name $mode"]="$started_pid"
    done
  done
  # No window keeps the input focus: a focused text field blinks its caret, a repaint every half
  # second, which would burden whichever program happened to get the focus.
  "$build/bench/bench_mapwait" --unfocus
  sleep 10
  declare -A early=()
  for key in "${!running[@]}"; do early["$key"]="$(sample "${running[$key]}")"; done
  sleep "$(echo "$late - 10" | bc)"
  # All are sampled before any stops: a program that ends changes the others' PSS and USS.
  declare -A final=()
  for key in "${!running[@]}"; do final["$key"]="$(sample "${running[$key]}")"; done
  for key in "${!running[@]}"; do
    record_rates "${key% *}" "${key#* }" "${early[$key]}" "${final[$key]}"
  done
  for key in "${!running[@]}"; do stop_program "${running[$key]}"; done
  unset running early final
done
fi

if wanted focused; then
echo "bench: shown and focused, $runs runs of ${late} s for each program, one program at a time"
for run in $(seq 1 "$runs"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name title command <<<"$entry"
    start_program "$title" "$command" "$(new_config)"
    [ "$started_ms" != "timeout" ] || continue
    if "$build/bench/bench_mapwait" --focus "$title"; then
      sleep 10
      early_sample="$(sample "$started_pid")"
      sleep "$(echo "$late - 10" | bc)"
      record_rates "$name" focused "$early_sample" "$(sample "$started_pid")"
    fi
    stop_program "$started_pid"
  done
done
fi

if wanted desktop; then
echo "bench: the desktop's cost while counting down in the tray, $runs runs of ${late} s for each program, one program at a time"
# "<program> <bus daemon> <panel> <XEmbed tray host> <panel's reads>"
desktop_sample() {
  echo "$(switches_of "$1") $(switches_of "${bus_of[$1]}") $(switches_of "${panel_of[$1]}")" \
    "$(switches_of "${VIRTUAL_DESKTOP_TRAY_PID:-0}") $(cat "$work/panel.reads" 2>/dev/null || echo 0)"
}
with_panel=1
for run in $(seq 1 "$runs"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name title command <<<"$entry"
    mode=hiddenarmed
    [ "$name" != "baseline" ] || mode=idle
    start_in_mode "$name" "$title" "$command" "$mode"
    [ "$started_ms" != "timeout" ] || continue
    sleep 10
    read -r p0 b0 h0 x0 r0 <<<"$(desktop_sample "$started_pid")"
    sleep "$(echo "$late - 10" | bc)"
    read -r p1 b1 h1 x1 r1 <<<"$(desktop_sample "$started_pid")"
    minutes="$(echo "($late - 10) / 60" | bc -l)"
    {
      echo -e "$name\twakeups_per_min_tray\t$(echo "($p1 - $p0) / $minutes" | bc -l)"
      echo -e "$name\tbus_wakeups_per_min_tray\t$(echo "($b1 - $b0) / $minutes" | bc -l)"
      echo -e "$name\tpanel_wakeups_per_min_tray\t$(echo "($h1 - $h0) / $minutes" | bc -l)"
      echo -e "$name\txembed_wakeups_per_min_tray\t$(echo "($x1 - $x0) / $minutes" | bc -l)"
      echo -e "$name\tpanel_reads_per_min_tray\t$(echo "($r1 - $r0) / $minutes" | bc -l)"
    } >>"$samples"
    stop_program "$started_pid"
  done
done
with_panel=""
fi

if wanted tick; then
echo "bench: one tick and the simulation speed (Google Benchmark, headless backend)"
"$build/bench/bench_tick" --benchmark_format=json --benchmark_out="$work/tick.json" >/dev/null 2>&1
fi

if wanted hive; then
echo "bench: start and arming against the hive's size (Google Benchmark, a real hive file)"
"$build/bench/bench_hive" --benchmark_format=json --benchmark_out="$work/hive.json" >/dev/null 2>&1
fi

/usr/bin/python3 "$top/bench/report.py" "$samples" "$work/tick.json" "$late" "$work/hive.json"

if wanted sound; then
echo "bench: 500 sounds one after another (open files, memory and threads before and after)"
TAVENOR_AUDIO_SINK=fakesink "$build/bench/bench_sound_soak" 500 20
fi

#!/usr/bin/env bash
# Builds Tavenor and runs every test: the normal build, the Windows build under wine, then (in CI,
# or with TAVENOR_SANITIZE=1) once more with the address and undefined-behaviour sanitizers.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

# Each step's time is printed as it ends, so that a slow machine shows where its time went (the
# last step's is ctest's own total, so that the run still closes with ctest's summary).
step_started=$SECONDS
step_done() {
  echo "== $1: $(( SECONDS - step_started )) s (since the start: $SECONDS s, $(nproc) cores) =="
  step_started=$SECONDS
}

bash scripts/install-deps.sh
step_done "packages"

jobs="$(nproc)"
# CI fails on any compiler warning; a local build only shows them.
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVENOR_WERROR="$werror" "$@"
  ninja -C "$dir" -j "$jobs"
  step_done "$dir: build"
  # Qt tests must not start a session bus that outlives them; the tests that need buses start
  # their own private ones.
  (cd "$dir" && dbus-run-session -- ctest --output-on-failure -j "$jobs" --timeout 300)
  # The hard days the end-to-end sweep ran the program on, and what it showed on each.
  echo "== the date sweep of $dir =="
  cat "$dir/tests/e2e/date_sweep/sweep.txt" 2>/dev/null || echo "(the sweep did not run in this build)"
  step_done "$dir: tests"
}

run_suite build
echo "== the Windows build (MinGW-w64), its tests under wine =="
bash scripts/build-windows.sh
step_done "the Windows build and its tests"
echo "== the Windows packages: the portable zip and the installer, installed under wine =="
bash scripts/package-windows.sh --test
step_done "the Windows packages"
# Before the sanitizer suite, so that the run still closes with ctest's summary.
if [ "${CI:-}" = "true" ] || [ "${TAVENOR_FUZZ:-}" = "1" ]; then
  echo "== the fuzz targets: regression inputs replayed, then a short run of each =="
  bash scripts/fuzz.sh --ci "${TAVENOR_FUZZ_SECONDS:-20}"
  step_done "the fuzz targets"
fi
if [ "${CI:-}" = "true" ] || [ "${TAVENOR_SANITIZE:-}" = "1" ]; then
  echo "== the tests again, with address and undefined-behaviour sanitizers =="
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-sanitize -DTAVENOR_SANITIZE=ON
fi

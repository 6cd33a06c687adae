#!/usr/bin/env bash
# The libFuzzer targets (fuzz/), built with clang in build-fuzz/.
#   bash scripts/fuzz.sh TARGET [SECONDS]   one long run of a target (default 600 s); its corpus
#                                           grows in build-fuzz/corpus/TARGET
#   bash scripts/fuzz.sh --ci [SECONDS]     every target for a short while (default 20 s each),
#                                           after replaying fuzz/regressions/TARGET/*
#   bash scripts/fuzz.sh --list             the targets
# A crash leaves its input in build-fuzz/artifacts/; copy it to fuzz/regressions/TARGET/ so every
# later run replays it, and add a unit test where the fault belongs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

targets=(fuzz_strtoint fuzz_strtotime fuzz_strtodate fuzz_namesdat fuzz_hive fuzz_colour fuzz_fields)
build=build-fuzz

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVENOR_FUZZ=ON -DTAVENOR_TESTS=OFF > "$build.cmake.log" 2>&1 || { cat "$build.cmake.log"; exit 1; }
ninja -C "$build" -j "$(nproc)" "${targets[@]}"
mkdir -p "$build/artifacts"

# Sanitizer reports stop the run; leaks are not what these targets look for (the program's
# windows live for the whole run).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local target="$1" seconds="$2"
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  local regressions="fuzz/regressions/$target"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "== $target: replaying $(ls "$regressions" | wc -l) regression input(s)"
    "$build/fuzz/$target" -runs=0 "$regressions"/* > "$build/artifacts/$target.replay.log" 2>&1 ||
      { cat "$build/artifacts/$target.replay.log"; echo "$target: a regression input fails again"; return 1; }
    cp -n "$regressions"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $target: fuzzing for $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" "$corpus" > "$build/artifacts/$target.log" 2>&1; then
    tail -40 "$build/artifacts/$target.log"
    echo "$target found a fault; its input is in $build/artifacts/ (copy it to $regressions/)"
    return 1
  fi
  grep -E '^Done|stat::number_of_executed_units' "$build/artifacts/$target.log" | head -1
}

if [ "${1:-}" = "--ci" ]; then
  seconds="${2:-20}"
  failed=0
  for target in "${targets[@]}"; do
    run_target "$target" "$seconds" || failed=1
  done
  exit "$failed"
fi

target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS] | --ci [SECONDS] | --list}"
case " ${targets[*]} " in *" $target "*) ;; *) echo "unknown target $target; see --list"; exit 2 ;; esac
run_target "$target" "${2:-600}"

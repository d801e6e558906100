#!/usr/bin/env bash
# Build the fuzz targets of the suite's readers with Clang (libFuzzer, the
# address and undefined-behaviour sanitizers) in build-fuzz/ and run each of
# them for SECONDS (default 30), at most FUZZ_JOBS (default 5) at a time:
#   scripts/fuzz.sh [SECONDS]
# Targets: list_input (answer files), current_file, resistance_file (both
# readers of the normalized mutual resistance file), cut_file (TICRA cut
# files; the seed's first line answers the cut azimuths), array_file.
# Each target's corpus grows in build-fuzz/corpus/TARGET, seeded from
# fuzz/corpus/TARGET and the samples (programs/*/samples/); an input that
# crashes, leaks, trips a sanitizer or runs longer than 10 s is saved in
# build-fuzz/artifacts/TARGET/ and the script fails.  Each target's log is
# build-fuzz/logs/TARGET.log; its closing lines are printed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }
jobs="${FUZZ_JOBS:-5}"
build="$top/build-fuzz"
targets=(list_input current_file resistance_file cut_file array_file)

CXX=clang++ CC=clang cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >/dev/null

# The targets write the bytes under test as files: into a scratch folder in
# memory where there is one.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root="${TMPDIR:-/tmp}"
scratch="$(mktemp -d "$scratch_root/suite-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

samples="$top/programs"
mkdir -p "$build/logs"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus" "$build/artifacts/$t"
  cp "$top/fuzz/corpus/$t"/* "$corpus/"
  case "$t" in
    list_input) cp "$samples"/*/samples/*.ans "$corpus/" ;;
    resistance_file) cp "$samples"/*/samples/*.nmr "$corpus/" ;;
    array_file) cp "$samples"/*/samples/*.kol "$corpus/" ;;
    cut_file)
      for cut in "$samples"/*/samples/*.cut; do
        { echo "0,135,4"; cat "$cut"; } > "$corpus/sample-$(basename "$cut")"
      done ;;
  esac
done

# run TARGET: one fuzzing run; its status in logs/TARGET.status.
run() {
  local t="$1" status=0
  (cd "$build/artifacts/$t" &&
    TMPDIR="$scratch" UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t") \
    >"$build/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$t.status"
}

running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  status="$(cat "$build/logs/$t.status")"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$t.log" | tail -1 || true)"
  execs="$(grep -E '^stat::number_of_executed_units:' "$build/logs/$t.log" | awk '{print $2}' || true)"
  printf '%-16s status %s, %s executions: %s\n' "$t" "$status" "${execs:-?}" "${done_line:-no closing line}"
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 60 "$build/logs/$t.log"
    ls "$build/artifacts/$t"
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target found a fault (inputs in build-fuzz/artifacts/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding"

#!/usr/bin/env bash
# Time the two reference sweeps of the vee-dipole programs, whole-process:
#   kalfern: the sample element (N2 = 8), switch spacing 25 wavelengths,
#            spacings 0.25 to 25 by 0.25 (100 spacings), 2 planes, every
#            spacing a pattern integral;
#   sotrel:  the sample element with N2 = 50, switch spacing 30 wavelengths,
#            spacings 0.5 to 25.25 by 0.25 (100 spacings; at 0.25 the two
#            elements' arms overlap) in 2 planes, every spacing a reaction.
#
# Usage: scripts/time-sweeps.sh [-t "1 15"] [-s LAST] [-k|-r] [BIN_DIR [OLD_DIR]]
#   BIN_DIR  folder holding the sotrel and kalfern executables
#            (default build/programs/dipole, built first when missing)
#   OLD_DIR  folder with executables of another version (an older build)
#            to time once as well and compare with
#   -t LIST  thread counts to run (OMP_NUM_THREADS), default "1 <all>"
#   -s LAST  last spacing of kalfern's shorter sweep (step 0.25), e.g. 2.5
#            for a tenth of it; sotrel's ends a step later; default 25
#   -k / -r  kalfern only / sotrel only
# Each run works in a fresh scratch folder; the console, listing and
# resistance files of the runs are compared with each other (and with the
# other version's), so a thread count that changes a single byte is
# reported.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
threads="1 $(nproc)"
last=25
programs="kalfern sotrel"
while getopts "t:s:kr" opt; do
  case "$opt" in
    t) threads="$OPTARG" ;;
    s) last="$OPTARG" ;;
    k) programs="kalfern" ;;
    r) programs="sotrel" ;;
    *) sed -n '2,21p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
bin="${1:-$top/build/programs/dipole}"
old="${2:-}"
if [ ! -x "$bin/sotrel" ] || [ ! -x "$bin/kalfern" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build" -j"$(nproc)" --target sotrel kalfern >/dev/null
  bin="$top/build/programs/dipole"
fi
bin="$(cd "$bin" && pwd)"
[ -z "$old" ] || old="$(cd "$old" && pwd)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

answers() {
  case "$1" in
    # plots, unit, length and diameter, X and Y amplitude/phase, frequency,
    # height, tilt, N1 N2, switch spacing, pattern polarization, planes,
    # resistance file, new frequency, another element
    kalfern) printf '%s\n' n 4 "15 0.2" "0 0" "0 -90" 1.0 7.5 30 "300 8" 25 2 2 kalfern.nmr n n ;;
    # plots, unit, length and diameter, polarization, frequency, height,
    # tilt, N1 N2, switch spacing, planes, resistance file, new frequency,
    # another element
    sotrel) printf '%s\n' n 4 "15 0.2" -1 1.0 7.5 30 "300 50" 30 2 sotrel.nmr n n ;;
  esac
}

echo "executables: $bin${old:+ (other version: $old)}"
echo "sweeps: kalfern 0.25 to $last, sotrel 0.5 to $(awk -v l="$last" 'BEGIN { print l + 0.25 }'), by 0.25 wavelengths, 2 planes"
# run NAME EXECUTABLE THREADS: one timed run in a folder of its own.
run() {
  local dir="$scratch/$1" exe="$2" t="$3" prog
  prog="$(basename "$exe")"
  mkdir -p "$dir"
  answers "$prog" > "$dir/$prog.ans"
  if [ "$prog" = sotrel ]; then
    printf '%s\n' 2 "$prog.ans" "0.5 $(awk -v l="$last" 'BEGIN { print l + 0.25 }') 0.25" > "$dir/keys"
  else
    printf '%s\n' 2 "$prog.ans" "0.25 $last 0.25" > "$dir/keys"
  fi
  local start end
  start=$(date +%s%N)
  (cd "$dir" && OMP_NUM_THREADS="$t" "$exe" < keys > console.txt)
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }'
}

# same PROG DIR1 DIR2: report the files that differ.
same() {
  for f in "$1.out" "$1.nmr" console.txt; do
    cmp -s "$scratch/$2/$f" "$scratch/$3/$f" || echo "  $f differs between the $2 and $3 runs"
  done
}

for prog in $programs; do
  if [ -n "$old" ]; then
    printf '%-8s other version, 1 thread(s): %9s s\n' "$prog" "$(run "$prog-old" "$old/$prog" 1)"
  fi
  first=""
  for t in $threads; do
    printf '%-8s %3s thread(s): %9s s\n' "$prog" "$t" "$(run "$prog-$t" "$bin/$prog" "$t")"
    if [ -z "$first" ]; then first="$prog-$t"; else same "$prog" "$first" "$prog-$t"; fi
    [ -z "$old" ] || same "$prog" "$prog-old" "$prog-$t"
  done
done

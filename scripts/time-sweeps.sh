#!/usr/bin/env bash
# Time the two reference sweeps of the vee-dipole programs, whole-process:
#   kalfern: the sample element (N2 = 8), switch spacing 25 wavelengths,
#            spacings 0.25 to 25 by 0.25 (100 spacings), 2 planes, every
#            spacing a pattern integral;
#   sotrel:  the sample element with N2 = 50, switch spacing 25 wavelengths,
#            the same 100 spacings in 2 planes, every spacing a reaction.
#
# Usage: scripts/time-sweeps.sh [-t "1 15"] [-s LAST] [-k|-r] [BIN_DIR]
#   BIN_DIR  folder holding the sotrel and kalfern executables
#            (default build/programs/dipole, built first when missing)
#   -t LIST  thread counts to run (OMP_NUM_THREADS), default "1 <all>"
#   -s LAST  last spacing of a shorter sweep (step 0.25), e.g. 2.5 for a
#            tenth of the kalfern sweep; default 25
#   -k / -r  kalfern only / sotrel only
# Each run works in a fresh scratch folder; the listing files of the runs
# are compared with each other, so a thread count that changes a single
# byte is reported.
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
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
bin="${1:-$top/build/programs/dipole}"
if [ ! -x "$bin/sotrel" ] || [ ! -x "$bin/kalfern" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build" -j"$(nproc)" --target sotrel kalfern >/dev/null
  bin="$top/build/programs/dipole"
fi
bin="$(cd "$bin" && pwd)"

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
    sotrel) printf '%s\n' n 4 "15 0.2" -1 1.0 7.5 30 "300 50" 25 2 sotrel.nmr n n ;;
  esac
}

echo "executables: $bin"
echo "sweep: 0.25 to $last by 0.25 wavelengths, 2 planes"
for prog in $programs; do
  first_run=""
  for t in $threads; do
    run="$scratch/$prog-$t"
    mkdir -p "$run"
    answers "$prog" > "$run/$prog.ans"
    printf '%s\n' 2 "$prog.ans" "0.25 $last 0.25" > "$run/keys"
    start=$(date +%s%N)
    (cd "$run" && OMP_NUM_THREADS="$t" "$bin/$prog" < keys > console.txt)
    end=$(date +%s%N)
    printf '%-8s %3s thread(s): %9.2f s\n' "$prog" "$t" "$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e9 }')"
    if [ -z "$first_run" ]; then
      first_run="$run"
    else
      for f in "$prog.out" "$prog.nmr" console.txt; do
        cmp -s "$first_run/$f" "$run/$f" || echo "  $f differs from the $(basename "$first_run") run"
      done
    fi
  done
done

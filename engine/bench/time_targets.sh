#!/usr/bin/env bash
# Whole-process times of the speed targets of the vee-dipole and horn
# programs, this build beside another (an older one), and of nec2c on the
# same two-dipole geometries as the long vee sweeps; medians of alternated
# runs at the default thread count:
#   sotrel150  sotrel, 150 pattern points (N2), 0.5 to 25.25 by 0.25, 2 planes
#   dernol3    dernol on a 3-wavelength horn (90 mm at 10 GHz), 1 to 4 by 0.25, 2 planes
#   sotrel300  sotrel, N2 = 50, 0.5 to 75.25 by 0.25 (300 spacings), 2 planes
#   kalfern300 kalfern, N2 = 8, 0.25 to 75 by 0.25 (300 spacings), 2 planes
#   nec2c      600 runs of nec2c, one per geometry of the long sweeps (nec_decks.py)
# Usage: engine/bench/time_targets.sh NEW_BUILD OLD_BUILD [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
new="$(cd "$1" && pwd)"; old="$(cd "$2" && pwd)"; runs="${3:-3}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

answers() {
  case "$1" in
    sotrel150) printf '%s\n' n 4 "15 0.2" -1 1.0 7.5 30 "300 150" 30 2 out.nmr n n ;;
    sotrel300) printf '%s\n' n 4 "15 0.2" -1 1.0 7.5 30 "300 50" 30 2 out.nmr n n ;;
    kalfern300) printf '%s\n' n 4 "15 0.2" "0 0" "0 -90" 1.0 7.5 30 "300 8" 25 2 2 out.nmr n n ;;
    dernol3) printf '%s\n' n 90. 3 200. 2 2 "1 1" "0 0" "-200 0" 0 3 "1 1" "-8 0" "-200 0" 0 3. 10 8 2 out.nmr n n ;;
  esac
}
sweep() {
  case "$1" in
    sotrel150) echo "0.5 25.25 0.25" ;;
    sotrel300) echo "0.5 75.25 0.25" ;;
    kalfern300) echo "0.25 75 0.25" ;;
    dernol3) echo "1 4 0.25" ;;
  esac
}
program() { case "$1" in sotrel*) echo dipole/sotrel ;; kalfern*) echo dipole/kalfern ;; dernol*) echo horn/dernol ;; esac; }

python3 "$here/nec_decks.py" "$scratch/nec"
# one CASE BUILD: seconds of one run in a fresh folder; the resistance file is kept for comparison.
one() {
  local c="$1" b="$2" dir="$scratch/$1-$(basename "$2")" start end
  rm -rf "$dir"; mkdir -p "$dir"
  if [ "$c" = nec2c ]; then
    start=$(date +%s%N)
    for f in "$scratch"/nec/*.nec; do nec2c -i "$f" -o "$dir/$(basename "$f" .nec).out"; done
    end=$(date +%s%N)
  else
    answers "$c" > "$dir/a.ans"
    printf '%s\n' 2 a.ans "$(sweep "$c")" > "$dir/keys"
    start=$(date +%s%N)
    (cd "$dir" && "$b/programs/$(program "$c")" < keys > console.txt)
    end=$(date +%s%N)
    cp "$dir/out.nmr" "$scratch/$c-$(basename "$b").nmr"
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A t
for c in sotrel150 dernol3 sotrel300 kalfern300; do
  : > "$scratch/$c.new"; : > "$scratch/$c.old"
  for r in $(seq "$runs"); do
    one "$c" "$new" >> "$scratch/$c.new"
    one "$c" "$old" >> "$scratch/$c.old"
  done
  t[$c.new]=$(median < "$scratch/$c.new"); t[$c.old]=$(median < "$scratch/$c.old")
  same=same; cmp -s "$scratch/$c-$(basename "$new").nmr" "$scratch/$c-$(basename "$old").nmr" || same=DIFFERENT
  printf '%-11s new %8.3f s  old %8.3f s  new/old %.3f  resistance files %s\n' "$c" "${t[$c.new]}" "${t[$c.old]}" \
    "$(awk -v a="${t[$c.new]}" -v b="${t[$c.old]}" 'BEGIN { print a / b }')" "$same"
done
: > "$scratch/nec.t"
for r in $(seq "$runs"); do one nec2c none >> "$scratch/nec.t"; done
nec=$(median < "$scratch/nec.t")
printf 'nec2c       %8.3f s for 600 geometries\n' "$nec"
for c in sotrel300 kalfern300; do
  printf '%-11s against nec2c: new %.3f x, old %.3f x\n' "$c" \
    "$(awk -v a="${t[$c.new]}" -v b="$nec" 'BEGIN { print a / b }')" "$(awk -v a="${t[$c.old]}" -v b="$nec" 'BEGIN { print a / b }')"
done

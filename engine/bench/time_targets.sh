#!/usr/bin/env bash
# Whole-process times of the speed targets of the vee-dipole and horn
# programs, this build beside another (an older one), and of nec2c on the
# same two-dipole geometries as the long vee sweeps; medians of alternated
# runs at the default thread count:
#   sotrel150  sotrel, 150 pattern points (N2), 0.5 to 25.25 by 0.25, 2 planes
#   dernol3    dernol on a 3-wavelength horn (90 mm at 10 GHz), 1 to 4 by 0.25, 2 planes
#   sotrel300  sotrel, N2 = 50, 0.5 to 75.25 by 0.25 (300 spacings), 2 planes
#   kalfern300 kalfern, N2 = 8, 0.25 to 75 by 0.25 (300 spacings), 2 planes
#   morvind64  morvind on a 64 x 64 array, 0.6 wavelength apart, over the
#              sample short dipole, 9 to 11 GHz by 1 (3 frequencies)
#   yelsor     yelsor on four cuts every 0.1 degree, 100 spacings x 3 planes
#              (programs/pattern/bench/fine_cuts.py)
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
program() {
  case "$1" in
    sotrel*) echo dipole/sotrel ;; kalfern*) echo dipole/kalfern ;; dernol*) echo horn/dernol ;;
    morvind*) echo array/morvind ;; yelsor) echo pattern/yelsor ;;
  esac
}
# The file a case writes that the two builds must agree on.
result() { case "$1" in morvind*) echo square64w.kol ;; yelsor) echo fine.rnm ;; *) echo out.nmr ;; esac; }
# setup CASE DIR: the case's input files and keyboard lines in DIR.
setup() {
  local c="$1" dir="$2"
  case "$c" in
    morvind64)
      python3 - "$dir/square64.kol" <<'PY'
import struct, sys
TWO_PI = 6.2831855
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<hhf", 64 * 64, 0, 10.0) + bytes(60))
    for i in range(64):
        for j in range(64):
            f.write(struct.pack("<8f9f", TWO_PI * 0.6 * i, TWO_PI * 0.6 * j, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1))
PY
      cp "$here/../../programs/array/samples/hertzian.nmr" "$dir/"
      printf '%s\n' square64.kol 4 hertzian.nmr 0 y "9 11 1" 1 square64w.kol 0 0 n > "$dir/a.ans"
      printf '%s\n' 1 a.ans > "$dir/keys" ;;
    yelsor)
      python3 "$here/../../programs/pattern/bench/fine_cuts.py" "$dir"
      cp "$dir/fine.keys" "$dir/keys" ;;
    *)
      answers "$c" > "$dir/a.ans"
      printf '%s\n' 2 a.ans "$(sweep "$c")" > "$dir/keys" ;;
  esac
}

python3 "$here/nec_decks.py" "$scratch/nec"
# one CASE BUILD LABEL: seconds of one run in a fresh folder; the file the
# run writes is kept (as CASE-LABEL.out) for comparison.
one() {
  local c="$1" b="$2" label="$3" dir="$scratch/$1-$3" start end
  rm -rf "$dir"; mkdir -p "$dir"
  if [ "$c" = nec2c ]; then
    start=$(date +%s%N)
    for f in "$scratch"/nec/*.nec; do nec2c -i "$f" -o "$dir/$(basename "$f" .nec).out"; done
    end=$(date +%s%N)
  else
    setup "$c" "$dir"
    start=$(date +%s%N)
    (cd "$dir" && "$b/programs/$(program "$c")" < keys > console.txt)
    end=$(date +%s%N)
    cp "$dir/$(result "$c")" "$scratch/$c-$label.out"
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A t
for c in sotrel150 dernol3 sotrel300 kalfern300 morvind64 yelsor; do
  : > "$scratch/$c.new"; : > "$scratch/$c.old"
  for r in $(seq "$runs"); do
    one "$c" "$new" new >> "$scratch/$c.new"
    one "$c" "$old" old >> "$scratch/$c.old"
  done
  t[$c.new]=$(median < "$scratch/$c.new"); t[$c.old]=$(median < "$scratch/$c.old")
  same=same; cmp -s "$scratch/$c-new.out" "$scratch/$c-old.out" || same=DIFFERENT
  printf '%-11s new %8.3f s  old %8.3f s  new/old %.3f  %s %s\n' "$c" "${t[$c.new]}" "${t[$c.old]}" \
    "$(awk -v a="${t[$c.new]}" -v b="${t[$c.old]}" 'BEGIN { print a / b }')" "$(result "$c")" "$same"
done
: > "$scratch/nec.t"
for r in $(seq "$runs"); do one nec2c none nec >> "$scratch/nec.t"; done
nec=$(median < "$scratch/nec.t")
printf 'nec2c       %8.3f s for 600 geometries\n' "$nec"
for c in sotrel300 kalfern300; do
  printf '%-11s against nec2c: new %.3f x, old %.3f x\n' "$c" \
    "$(awk -v a="${t[$c.new]}" -v b="$nec" 'BEGIN { print a / b }')" "$(awk -v a="${t[$c.old]}" -v b="$nec" 'BEGIN { print a / b }')"
done

#!/usr/bin/env bash
# Run every sample and every further case of testing/golden/ and keep all the
# files each run writes (console included), so that two builds can be compared
# byte for byte:
#   scripts/golden-outputs.sh OUTDIR [BUILDDIR]
#   diff -r OLD_OUTDIR NEW_OUTDIR
# A case of testing/golden/ is a folder with a file `program` (the program's
# name), the keyboard lines `keys` and, where the program reads one, its
# answer file and any data files; the family's sample data files are copied
# beside them first.  Scratch folders are named after the sample or case.
set -euo pipefail
shopt -s nullglob
top="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: scripts/golden-outputs.sh OUTDIR [BUILDDIR]" >&2; exit 2; }
out="$1"
build="${2:-$top/build}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
if [ $# -eq 1 ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi

# run NAME PROGRAM KEYS CASEDIR: a fresh folder OUTDIR/NAME with the family's
# data files, the case's own files, the run's console and its exit status.
run() {
  local name="$1" program="$2" keys="$3" case_dir="$4"
  local samples family dir
  samples="$(dirname "$(ls "$top"/programs/*/samples/"$program".keys)")"
  family="$(basename "$(dirname "$samples")")"
  dir="$out/$name"
  rm -rf "$dir"; mkdir -p "$dir"
  for data in "$samples"/*; do
    case "$data" in *.ans | *.keys | *.py | *.sh) ;; *) cp "$data" "$dir/" ;; esac
  done
  for f in "$case_dir"/*; do
    case "$(basename "$f")" in program | keys) ;; *) cp "$f" "$dir/" ;; esac
  done
  local status=0
  (cd "$dir" && "$build/programs/$family/$program" < "$keys" > console.txt 2>&1) || status=$?
  echo "$status" > "$dir/status"
}

for keys in "$top"/programs/*/samples/*.keys; do
  program="$(basename "$keys" .keys)"
  tmp="$(mktemp -d)"
  [ -f "$(dirname "$keys")/$program.ans" ] && cp "$(dirname "$keys")/$program.ans" "$tmp/"
  run "sample-$program" "$program" "$keys" "$tmp"
  rm -rf "$tmp"
done
for case_dir in "$top"/testing/golden/*/; do
  [ -f "$case_dir/program" ] || continue
  run "case-$(basename "$case_dir")" "$(cat "$case_dir/program")" "$case_dir/keys" "$case_dir"
done
echo "outputs in $out"

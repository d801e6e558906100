#!/usr/bin/env bash
# Build one program and run it on its sample answer file in a scratch folder:
#   scripts/run-sample.sh PROGRAM [FOLDER]
# The sample is programs/<family>/samples/PROGRAM.ans (with the family's
# data files beside it); PROGRAM.keys holds what is typed at the keyboard
# (the input mode, the answer-file name and, in the programs that read it
# there, the spacing sweep; the whole dialogue for the keyboard-only ones).  The run
# happens in FOLDER (made when missing) or in a fresh folder under the
# temporary directory; the console goes to the terminal and to console.txt
# there, and every file the program writes stays there.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  echo "usage: scripts/run-sample.sh PROGRAM [FOLDER]" >&2
  echo "programs with a sample:" $(cd "$top/programs" && ls */samples/*.keys 2>/dev/null |
    sed 's|.*/||; s|\.keys$||' | sort) >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
program="$1"
# A program name is lower-case letters and digits only: it becomes part of
# paths and of a build target.
[[ "$program" =~ ^[a-z0-9]+$ ]] || usage
keys=""
for candidate in "$top"/programs/*/samples/"$program".keys; do
  [ -f "$candidate" ] && keys="$candidate" && break
done
[ -n "$keys" ] || usage
samples="$(dirname "$keys")"
family="$(basename "$(dirname "$samples")")"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target "$program" >/dev/null

if [ $# -eq 2 ]; then
  run="$2"
  mkdir -p "$run"
else
  run="$(mktemp -d "${TMPDIR:-/tmp}/$program-sample.XXXXXX")"
fi
# The program's answer file and the data files beside it that this sample
# reads (array files, resistance files, cut files): those whose name is one
# whole answer of its answer file or keyboard lines.  Not the other
# programs' answers and keyboard lines, nor their data files.
answers=("$keys")
[ -f "$samples/$program.ans" ] && answers+=("$samples/$program.ans") && cp "$samples/$program.ans" "$run/"
names_an_answer() {
  awk -v name="$1" '{ sub(/\r$/, ""); gsub(/^[ \t]+|[ \t]+$/, ""); if ($0 == name) found = 1 }
                    END { exit !found }' "${answers[@]}"
}
for data in "$samples"/*; do
  case "$data" in
    *.ans | *.keys | *.py | *.sh) ;;
    *) [ -f "$data" ] && names_an_answer "$(basename "$data")" && cp "$data" "$run/" ;;
  esac
done
cd "$run"
set +e
"$top/build/programs/$family/$program" < "$keys" | tee console.txt
status="${PIPESTATUS[0]}"   # the program's own status, not tee's
set -e
echo
echo "---- $program ran in $run (status $status); files there:"
ls "$run"
exit "$status"

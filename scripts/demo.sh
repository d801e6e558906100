#!/usr/bin/env bash
# Build the suite and run sotrel on its sample answer file in a scratch
# folder; the keyboard answers (input mode, answer-file name and the spacing
# sweeps, which sotrel always reads from the keyboard) come from sotrel.keys.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target sotrel
run="$(mktemp -d)"
cp "$top/programs/dipole/samples/sotrel.ans" "$run/"
cd "$run"
"$top/build/programs/dipole/sotrel" < "$top/programs/dipole/samples/sotrel.keys"
echo
echo "---- listing file $run/sotrel.out ----"
cat sotrel.out

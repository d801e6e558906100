#!/usr/bin/env bash
# Build the suite's sotrel and run it on its sample answer file in a scratch
# folder (scripts/run-sample.sh), then print the listing file.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
run="$(mktemp -d "${TMPDIR:-/tmp}/sotrel-demo.XXXXXX")"
"$top/scripts/run-sample.sh" sotrel "$run"
echo
echo "---- listing file $run/sotrel.out ----"
cat "$run/sotrel.out"

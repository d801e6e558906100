#!/usr/bin/env bash
# Configure, build and run the whole test suite; then run every fuzz target
# for 30 s (scripts/fuzz.sh, in build-fuzz/); then build the suite with the
# address and undefined-behaviour sanitizers (-DSUITE_SANITIZE=ON, in
# build-sanitize/) and run the whole test suite again there.  Any failure
# stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "---- fuzz targets, 30 s each (scripts/fuzz.sh) ----"
scripts/fuzz.sh 30

echo "---- the test suite under the address and undefined-behaviour sanitizers ----"
# The benchmarks are left out there: no test runs them.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"

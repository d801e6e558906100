#!/usr/bin/env bash
# Install the Debian packages the suite needs to build and test, when missing.
set -euo pipefail
# clang and libclang-rt-14-dev (libFuzzer and the sanitizer run-times of
# Clang 14) build the fuzz targets (scripts/fuzz.sh).
packages=(cmake g++ make libgtest-dev libbenchmark-dev hp2xx clang libclang-rt-14-dev)
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${need[@]}"

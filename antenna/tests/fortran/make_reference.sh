#!/bin/sh
# Regenerates ../fixtures/io/gfortran_reference.txt with the machine's gfortran.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
gfortran -O0 "$here/io_reference.f90" -o "$tmp/io_reference"
{
  echo "# Made by antenna/tests/fortran/make_reference.sh: $(gfortran --version | head -n 1),"
  echo "# io_reference.f90 run on list_cases.txt.  Format of the lines: see io_reference.f90."
  "$tmp/io_reference" "$here/list_cases.txt"
} > "$here/../fixtures/io/gfortran_reference.txt"
rm -rf "$tmp"

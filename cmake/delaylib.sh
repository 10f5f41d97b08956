#!/bin/sh
# Makes a delay-load import library for a system DLL from the toolchain's
# ordinary import library: the program then loads that DLL only when it
# first calls into it.
#   delaylib.sh NM DLLTOOL IMPORT_LIBRARY DLL_NAME OUTPUT.a
set -eu
nm=$1 dlltool=$2 lib=$3 dll=$4 out=$5
def=${out%.a}.def
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  # Every function the import library provides; 32-bit names lose the
  # leading underscore and keep their @size (dlltool -k imports them bare).
  "$nm" -g --defined-only "$lib" | awk '$2 == "T" { print $3 }' | sed 's/^_//' | sort -u
} >"$def"
"$dlltool" -k --input-def "$def" --dllname "$dll" --output-delaylib "$out"

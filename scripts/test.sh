#!/usr/bin/env bash
# Builds everything and runs every test, native and under Wine, ending with
# ctest's summary. Extra arguments go to ctest (for example -R pattern).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
"$src/scripts/bootstrap.sh"
BUILD_DIR=$build "$src/scripts/build.sh"
build=$(cd "$build" && pwd)
trap '"$src/scripts/wine-env.sh" down "$build"' EXIT
wine_env=$("$src/scripts/wine-env.sh" up "$build") || { echo "${0##*/}: the Wine test environment did not start" >&2; exit 1; }
eval "$wine_env"
case $("$src/scripts/wine-run.sh" --wine32-mode) in
none)
  echo "note: this machine cannot execute 32-bit programs, so the 32-bit Windows tests"
  echo "      are built but not run; the same sources run in the 64-bit flavour." ;;
emulated)
  echo "note: 32-bit programs run emulated here (about a minute per process): of the"
  echo "      32-bit tests only those where bitness matters run, in the 64-bit prefix." ;;
esac
# Test discovery runs the test programs under Wine too: in this tree's prefix.
export ORV_WINE_PREFIX=$build/wine/prefix64
ctest --test-dir "$build/native" --output-on-failure -j"${JOBS:-$(nproc)}" "$@"

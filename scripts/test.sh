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
eval "$("$src/scripts/wine-env.sh" up "$build")"
[ -n "${DISPLAY:-}" ] || { echo "test.sh: the Wine test environment did not start" >&2; exit 1; }
if ! "$src/scripts/wine-run.sh" --can-run-32; then
  echo "note: this machine cannot execute 32-bit programs, so the 32-bit Windows tests"
  echo "      are built but not run; the same sources run in the 64-bit flavour."
fi
# Test discovery runs the test programs under Wine too: in this tree's prefix.
export ORV_WINE_PREFIX=$build/wine/prefix64
ctest --test-dir "$build/native" --output-on-failure -j"${JOBS:-$(nproc)}" "$@"

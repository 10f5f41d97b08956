#!/usr/bin/env bash
# Runs the benchmarks under Wine and prints their figures (they are not tests).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
BUILD_DIR=$build "$src/scripts/build.sh" >/dev/null
build=$(cd "$build" && pwd)
trap '"$src/scripts/wine-env.sh" down "$build"' EXIT
eval "$("$src/scripts/wine-env.sh" up "$build")"
export ORV_WINE_PREFIX=$build/wine/prefix64
x64=$build/x86_64/setup
winpath() { echo "Z:${1//\//\\}"; }

"$src/scripts/wine-run.sh" "$x64/startup_bench.exe" "$(winpath "$x64/minimal_window.exe")" \
  "$(winpath "$build/i686/setup/setup.exe")"
if [ -f "$x64/runcmd_bench.exe" ]; then
  "$src/scripts/wine-run.sh" "$x64/runcmd_bench.exe"
fi

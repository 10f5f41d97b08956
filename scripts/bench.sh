#!/usr/bin/env bash
# Runs the benchmarks under Wine and prints their figures (they are not tests).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
BUILD_DIR=$build "$src/scripts/build.sh" >/dev/null
build=$(cd "$build" && pwd)
trap '"$src/scripts/wine-env.sh" down "$build"' EXIT
wine_env=$("$src/scripts/wine-env.sh" up "$build") || { echo "bench.sh: the Wine test environment did not start" >&2; exit 1; }
eval "$wine_env"
export ORV_WINE_PREFIX=$build/wine/prefix64
winpath() { echo "Z:${1//\//\\}"; }
shipped=$build/i686/setup/setup.exe

# Start-up of each build of the installer against a minimal window program
# of the same bitness. The 64-bit build runs the same sources.
echo "== 64-bit build of setup.exe"
x64=$build/x86_64/setup
"$src/scripts/wine-run.sh" "$x64/startup_bench.exe" "$(winpath "$x64/minimal_window.exe")" "$(winpath "$shipped")"
case $("$src/scripts/wine-run.sh" --wine32-mode) in
native)
  echo "== 32-bit build of setup.exe (the shipped one), under WOW64"
  x86=$build/i686/setup
  "$src/scripts/wine-run.sh" "$x86/startup_bench.exe" "$(winpath "$x86/minimal_window.exe")" "$(winpath "$shipped")" ;;
emulated)
  echo "== 32-bit build of setup.exe (the shipped one), under WOW64, emulated: not the target figure"
  x86=$build/i686/setup
  "$src/scripts/wine-run.sh" "$x86/startup_bench.exe" "$(winpath "$x86/minimal_window.exe")" "$(winpath "$shipped")" 3 ;;
*) echo "== 32-bit build of setup.exe: not run (this machine cannot run 32-bit programs)" ;;
esac
if [ -f "$x64/manager_bench.exe" ]; then
  echo "== the manager's list rebuilds against the same system work (64-bit build)"
  "$src/scripts/wine-run.sh" "$x64/manager_bench.exe"
fi
if [ -f "$x64/runcmd_bench.exe" ]; then
  echo "== processor time while a console command runs"
  "$src/scripts/wine-run.sh" "$x64/runcmd_bench.exe"
fi

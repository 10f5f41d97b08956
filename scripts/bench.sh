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
"$src/scripts/wine-run.sh" "$x64/startup_bench.exe" "$(winpath "$x64/minimal_window.exe")" "$(winpath "$x64/startup_floor.exe")" "$(winpath "$shipped")"
case $("$src/scripts/wine-run.sh" --wine32-mode) in
native)
  echo "== 32-bit build of setup.exe (the shipped one), under WOW64"
  x86=$build/i686/setup
  "$src/scripts/wine-run.sh" "$x86/startup_bench.exe" "$(winpath "$x86/minimal_window.exe")" "$(winpath "$x86/startup_floor.exe")" "$(winpath "$shipped")" ;;
emulated)
  echo "== 32-bit build of setup.exe (the shipped one), under WOW64, emulated: not the target figure"
  x86=$build/i686/setup
  "$src/scripts/wine-run.sh" "$x86/startup_bench.exe" "$(winpath "$x86/minimal_window.exe")" "$(winpath "$x86/startup_floor.exe")" "$(winpath "$shipped")" 3 ;;
*) echo "== 32-bit build of setup.exe: not run (this machine cannot run 32-bit programs)" ;;
esac
# The release package's install against the floor program, each build with
# the device-install library of its own bitness.
package=$(ls -d "$build"/package/*/ | head -n 1)
install_bench() {  # build folder, device-install library, then the floor's probe options
  local dir=$1 dll=$2
  shift 2
  "$src/scripts/wine-run.sh" "$dir/setup/install_bench.exe" "$(winpath "${package%/}")" "$(winpath "$dir/setup/setup.exe")" \
    "$(winpath "$dir/setup/install_floor.exe")" "$(winpath "$dll")" 9 "$@" || echo "(the install benchmark failed)"
}
echo "== the install against its floor (64-bit build)"
install_bench "$build/x86_64" "$build/x86_64/devsetup/devsetup64.dll"
case $("$src/scripts/wine-run.sh" --wine32-mode) in
native)
  # Under WOW64 the probe goes through the 64-bit bridge, the floor's too.
  echo "== the install against its floor (32-bit build, the shipped one, under WOW64, the probe through the bridge)"
  install_bench "$build/i686" "$build/i686/devsetup/devsetup.dll" \
    "/bridge:$(winpath "$build/x86_64/bridge64/bridge64.exe")" "/dll64:$(winpath "$build/x86_64/devsetup/devsetup64.dll")" ;;
esac
if [ -f "$x64/manager_bench.exe" ]; then
  echo "== the manager's list rebuilds and the listing against the same system work (64-bit build)"
  "$src/scripts/wine-run.sh" "$x64/manager_bench.exe" "$(winpath "$x64/setup.exe")" "$(winpath "$x64/list_floor.exe")"
fi
if [ -f "$x64/runcmd_bench.exe" ]; then
  echo "== processor time while a console command runs"
  "$src/scripts/wine-run.sh" "$x64/runcmd_bench.exe"
fi

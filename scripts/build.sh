#!/usr/bin/env bash
# Configures and builds every flavour: the 64-bit libraries first (the
# 32-bit installer embeds them), then the 32-bit flavour, then the rest of
# the 64-bit flavour (its test build of the installer embeds the 32-bit
# library), then the native core with its tests and, with clang, the fuzzers;
# last the release package (build/package/<name> and <name>.zip).
#   BUILD_DIR  where the build trees go (default: build beside this script's repo)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-$(nproc)}

wine32=$("$src/scripts/wine-run.sh" --wine32-mode)

common=(-G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
        -DORV_I686_DIR="$build/i686" -DORV_X64_DIR="$build/x86_64"
        -DORV_WINE_DIR="$build/wine" -DORV_WINE32=$wine32
        -Wno-dev)

# CMake runs every time (quick when nothing changed), so a toolchain or a
# 32-bit Wine installed since the last build is seen.
configure() {  # dir, extra args...
  local dir=$1; shift
  cmake -S "$src" -B "$build/$dir" "${common[@]}" "$@" >"$build/$dir.configure.log" 2>&1 \
    || { cat "$build/$dir.configure.log"; exit 1; }
}

mkdir -p "$build/i686" "$build/x86_64" "$build/native"
configure x86_64 -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-x86_64.cmake"
configure i686   -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-i686.cmake"
fuzz_dir=""
if command -v clang++ >/dev/null; then
  mkdir -p "$build/fuzz"
  configure fuzz -DORV_FLAVOUR=fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  fuzz_dir="$build/fuzz"
fi
configure native -DORV_FLAVOUR=native -DORV_FUZZ_DIR="$fuzz_dir"

ninja -C "$build/x86_64" -j"$jobs" orv_embedded_x64
ninja -C "$build/i686" -j"$jobs"
ninja -C "$build/x86_64" -j"$jobs"
[ -n "$fuzz_dir" ] && ninja -C "$fuzz_dir" -j"$jobs"
ninja -C "$build/native" -j"$jobs"
ninja -C "$build/i686" orv_package
echo "build: done in $build"

#!/usr/bin/env bash
# Runs the installer under Wine on the bundled sample package.
#   scripts/run.sh [EN|SC|TC] [MANAGER]
# With a display the installer runs there until it is closed; without one it
# runs under Xvfb, a screenshot is taken and its path printed.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
"$src/scripts/bootstrap.sh"
BUILD_DIR=$build "$src/scripts/build.sh" >"${TMPDIR:-/tmp}/orv-run-build.log" 2>&1 \
  || { cat "${TMPDIR:-/tmp}/orv-run-build.log"; exit 1; }
build=$(cd "$build" && pwd)

setup=$build/i686/setup/setup.exe
if ! "$src/scripts/wine-run.sh" --can-run-32; then
  echo "note: this machine cannot execute 32-bit programs; running the 64-bit build of setup.exe"
  echo "      (same sources) instead."
  setup=$build/x86_64/setup/setup.exe
fi

# The installer takes its driver folders from beside itself and Setup.Ini
# from the working directory: a copy of the release package, so that the
# 64-bit stand-in never replaces the shipped setup.exe.
release=$(ls -td "$build"/package/OrvandelDrovane-*/ | head -n 1)
release=${release%/}
echo "running $setup in a copy of $release"
pkg=$build/run/package
rm -rf "$pkg"
mkdir -p "$pkg"
cp -r "$release/." "$pkg/"
cp "$setup" "$pkg/setup.exe"

headless=0
[ -n "${DISPLAY:-}" ] || headless=1
display_before=${DISPLAY:-}
trap '"$src/scripts/wine-env.sh" down "$build"' EXIT
wine_env=$("$src/scripts/wine-env.sh" up "$build") || { echo "run.sh: the Wine test environment did not start" >&2; exit 1; }
eval "$wine_env"
[ $headless -eq 1 ] || export DISPLAY=$display_before

# The manager shows the spooler's queues: in manager mode the sample
# package's printers are put into the prefix for the run (through the
# stand-in printer UI, as an offline install does) and taken out again at
# the end; queues that were there already are left alone.
printui() { "$src/scripts/wine-run.sh" rundll32 printui.dll,PrintUIEntry "$@" </dev/null >/dev/null 2>&1; }
added_queues=()
remove_added_queues() {
  for name in "${added_queues[@]}"; do
    printui /dl /n "$name" /q || true
    printui /dd /m "$name" /q || true  # refused while another queue uses the driver
  done
}
trap 'remove_added_queues; "$src/scripts/wine-env.sh" down "$build"' EXIT
for arg in "$@"; do
  [ "${arg^^}" = MANAGER ] || continue
  for queue in "Orvandel PT-200|OPT200|LPT1:" "Orvandel TH-80|OTH80|LPT2:"; do
    IFS='|' read -r name folder port <<<"$queue"
    "$src/scripts/wine-run.sh" reg query "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\$name" \
      </dev/null >/dev/null 2>&1 && continue
    printui /if /b "$name" /f "Z:${pkg//\//\\}\\Drivers\\$folder\\$folder.inf" /r "$port" /m "$name" /q \
      && added_queues+=("$name")
  done
done

cd "$pkg"
if [ $headless -eq 0 ]; then
  "$src/scripts/wine-run.sh" "$pkg/setup.exe" "$@"
  exit $?
fi
"$src/scripts/wine-run.sh" "$pkg/setup.exe" "$@" &
pid=$!
# Wait until the installer shows a window (a box counts: it may be an error),
# then give it a moment to paint. Emulated 32-bit programs take a minute.
shown=""
for _ in $(seq 1800); do
  kill -0 "$pid" 2>/dev/null || break
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/\("setup.exe" "setup.exe"\)/ {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { shown=$id; break; }
  done
  [ -n "$shown" ] && break
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "run.sh: setup.exe showed no window" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 1
fi
# The maker's splash takes about five seconds before the main window fades in.
sleep "${RUN_SETTLE_SECONDS:-8}"
shot=$build/run/screenshot.png
import -window root "$shot"
echo "setup.exe is running under Xvfb on $DISPLAY; screenshot: $shot"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

#!/usr/bin/env bash
# Builds everything and runs every test, native and under Wine, ending with
# ctest's summary; a failed test runs once more, and those that passed only
# then are named last. Extra arguments go to ctest (for example -R pattern).
#   ORV_EMULATE_WINE32=1  run the 32-bit programs emulated even where the
#                         kernel runs them itself (as on a machine whose
#                         kernel refuses them); the emulator's registration
#                         is taken away again at the end
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
binfmt=/proc/sys/fs/binfmt_misc/qemu-i386
unregister=0
[ "${ORV_EMULATE_WINE32:-0}" = 1 ] && [ ! -e "$binfmt" ] && unregister=1
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
finish() {
  [ -d "$build/wine" ] && "$src/scripts/wine-env.sh" down "$build"
  if [ $unregister = 1 ] && [ -e "$binfmt" ]; then
    echo -1 | "${sudo_cmd[@]}" tee "$binfmt" >/dev/null
  fi
}
trap finish EXIT
"$src/scripts/bootstrap.sh"
BUILD_DIR=$build "$src/scripts/build.sh"
build=$(cd "$build" && pwd)
wine_env=$("$src/scripts/wine-env.sh" up "$build") || { echo "${0##*/}: the Wine test environment did not start" >&2; exit 1; }
eval "$wine_env"
case $("$src/scripts/wine-run.sh" --wine32-mode) in
none)
  echo "note: this machine cannot execute 32-bit programs, so the 32-bit Windows tests"
  echo "      are built but not run; the same sources run in the 64-bit flavour." ;;
emulated)
  echo "note: 32-bit programs run emulated here (qemu user-mode emulation); every 32-bit"
  echo "      test runs, in both prefixes." ;;
esac
# Test discovery runs the test programs under Wine too: in this tree's prefix.
export ORV_WINE_PREFIX=$build/wine/prefix64
# Rarely a test fails for a reason outside it: Wine ends a test program before
# it printed anything, or crashes as a program that passed ends, or the test
# beside it in the same prefix (sharing its spooler and desktop) gets in its
# way. So a failed test runs once more, and the tests that passed only then
# are named at the end (their first run's output is above, as for any failure).
# Two tests at a time by default (JOBS sets another number): the Wine tests
# of a prefix share its spooler, Program Files and desktop, and more of them
# side by side (the same test of both flavours in the 64-bit prefix, two
# installs of one model) see each other's queues and ports.
jobs=${JOBS:-$(( $(nproc) < 2 ? 1 : 2 ))}
log=$build/ctest.log
set +e
ctest --test-dir "$build/native" --output-on-failure --repeat until-pass:2 -j"$jobs" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
set -e
failed_once=$(sed -n 's/^ *[0-9/]* *Test *#[0-9]*: \([^ ]*\) \.*\*\*\*\(Failed\|Timeout\|Exception\).*/\1/p' "$log" | sort -u)
still_failing=$(sed -n '/^The following tests FAILED:/,$s/^\t *[0-9]* - \([^ ]*\) .*/\1/p' "$log" | sort -u)
passed_again=$(comm -23 <(echo "$failed_once") <(echo "$still_failing") | grep -v '^$' || true)
if [ -n "$passed_again" ]; then
  echo
  echo "Failed once and passed when run again:"
  echo "$passed_again" | sed 's/^/    /'
fi
exit "$rc"

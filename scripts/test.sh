#!/usr/bin/env bash
# Builds everything and runs every test, native and under Wine, ending with
# ctest's summary; a failed test runs once more, and those that passed only
# then are named last. Extra arguments go to ctest (for example -R pattern).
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
# Rarely a test fails for a reason outside it: Wine ends a test program before
# it printed anything, or crashes as a program that passed ends, or the test
# beside it in the same prefix (sharing its spooler and desktop) gets in its
# way. So a failed test runs once more, and the tests that passed only then
# are named at the end (their first run's output is above, as for any failure).
log=$build/ctest.log
set +e
ctest --test-dir "$build/native" --output-on-failure --repeat until-pass:2 -j"${JOBS:-$(nproc)}" "$@" 2>&1 | tee "$log"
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

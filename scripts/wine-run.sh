#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix (ctest's emulator).
#   ORV_WINE_PREFIX  the prefix (default: the 64-bit prefix of build/wine)
#   --wine32-mode    prints how this machine runs 32-bit programs (and so
#                    32-bit Windows programs): "native", "emulated" (through
#                    qemu registered with binfmt_misc) or "none"
#   --can-run-32     exit 0 when this machine can run 32-bit Windows programs
#   ORV_NO_WINE32=1  treat the machine as one that cannot (a quick run that
#                    leaves the 32-bit tests out)
set -u
loader64=/usr/lib/wine/wine64
loader32=/usr/lib/wine/wine

wine32_mode() {
  if [ "${ORV_NO_WINE32:-0}" = 1 ]; then echo none; return; fi
  if ! { [ -x "$loader32" ] && "$loader32" --version >/dev/null 2>&1; }; then echo none; return; fi
  # A registered i386 interpreter takes every 32-bit program, even where the
  # kernel could run it itself.
  local reg=/proc/sys/fs/binfmt_misc/qemu-i386
  if [ -f "$reg" ] && [ "$(head -n1 "$reg")" = enabled ]; then echo emulated; else echo native; fi
}

case "${1:-}" in
--wine32-mode) wine32_mode; exit 0 ;;
--can-run-32) [ "$(wine32_mode)" != none ]; exit $? ;;
esac
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${ORV_WINE_PREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wine/prefix64}
loader=$loader32
if ! [ -f "$WINEPREFIX/.orv-arch" ] || [ "$(cat "$WINEPREFIX/.orv-arch")" != win32 ]; then
  # The 64-bit loader starts 32-bit programs itself (WOW64) where the machine allows it.
  loader=$loader64
else
  export WINEARCH=win32
fi
export WINELOADER=$loader

# Every Wine process a program starts keeps the program's standard error, and
# some outlive it: the prefix's desktop process, started again by the first
# window after an idle spell, lives as long as any window does. Holding ctest's
# pipe, such a process would keep ctest waiting for the test's end until its
# timeout. So the program writes into files that are passed on as they grow,
# and the passing ends with the program.
#
# A test program (one run with a --gtest_ option) prints its first lines
# before any test starts. Should its Wine process end without printing
# anything, no test ran: that is said, with the exit code and the time, as
# nothing else may say why.
out=$(mktemp -d "${TMPDIR:-/tmp}/orv-wine-run.XXXXXX") || exit 1
trap 'rm -rf "$out"' EXIT
is_test=0
for a in "$@"; do case $a in --gtest_*) is_test=1 ;; esac; done

: >"$out/stdout"; : >"$out/stderr"
started=$(date +%s%N)
"$loader" "$@" >"$out/stdout" 2>"$out/stderr" &
pid=$!
tail -q -s 0.05 --pid=$pid -n +1 -f "$out/stdout" &
t1=$!
tail -q -s 0.05 --pid=$pid -n +1 -f "$out/stderr" >&2 &
t2=$!
wait $pid
rc=$?
wait $t1 $t2
if [ "$rc" != 0 ] && [ "$is_test" = 1 ] && ! [ -s "$out/stdout" ] && ! [ -s "$out/stderr" ]; then
  how="code $rc"
  [ "$rc" -gt 128 ] && how="$how (signal $(kill -l $((rc - 128)) 2>/dev/null || echo $((rc - 128))))"
  echo "wine-run: ${1##*/} ended with $how after $((($(date +%s%N) - started) / 1000000)) ms without printing anything: no test ran" >&2
fi
exit $rc

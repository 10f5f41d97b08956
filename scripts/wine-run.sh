#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix (ctest's emulator).
#   ORV_WINE_PREFIX  the prefix (default: the 64-bit prefix of build/wine)
#   --can-run-32     exit 0 when this machine can run 32-bit Windows programs
#   ORV_NO_WINE32=1  treat the machine as one that cannot (a quick run that
#                    leaves the 32-bit tests out)
set -u
loader64=/usr/lib/wine/wine64
loader32=/usr/lib/wine/wine
if [ "${1:-}" = "--can-run-32" ]; then
  [ "${ORV_NO_WINE32:-0}" = 1 ] && exit 1
  [ -x "$loader32" ] && "$loader32" --version >/dev/null 2>&1
  exit $?
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${ORV_WINE_PREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wine/prefix64}
if [ -f "$WINEPREFIX/.orv-arch" ] && [ "$(cat "$WINEPREFIX/.orv-arch")" = win32 ]; then
  export WINEARCH=win32 WINELOADER=$loader32
  exec "$loader32" "$@"
fi
# The 64-bit loader starts 32-bit programs itself (WOW64) where the machine allows it.
export WINELOADER=$loader64
exec "$loader64" "$@"

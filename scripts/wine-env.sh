#!/usr/bin/env bash
# Starts and stops the Wine test environment of a build tree.
#   wine-env.sh up BUILD_DIR    create the prefixes once, start a warm wineserver
#                               per prefix and Xvfb; prints "export DISPLAY=..."
#   wine-env.sh down BUILD_DIR  stop them again
set -euo pipefail
cmd=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
wdir=$build/wine
mkdir -p "$wdir"

# The 64-bit prefix is 64-bit Windows: 32-bit programs run there under WOW64
# where this machine can run them at all (natively or emulated). The 32-bit
# prefix (32-bit Windows) is kept wherever they run.
prefixes=(prefix64)
[ "$("$here/wine-run.sh" --wine32-mode)" != none ] && prefixes+=(prefix32)

quiet() { "$@" </dev/null >/dev/null 2>&1; }

up_prefix() {
  local name=$1 p=$wdir/$1
  export WINEPREFIX=$p WINEDEBUG=-all
  if [ "$name" = prefix32 ]; then
    export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine; local loader=/usr/lib/wine/wine
  else
    unset WINEARCH; export WINELOADER=/usr/lib/wine/wine64; local loader=/usr/lib/wine/wine64
  fi
  if [ ! -f "$p/.orv-ready" ]; then
    rm -rf "$p"
    quiet "$loader" wineboot -i
    quiet wineserver -w
    # A crashing test program must fail, not wait in Wine's crash dialog.
    quiet "$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    quiet wineserver -w
    [ "$name" = prefix32 ] && echo win32 >"$p/.orv-arch" || echo win64 >"$p/.orv-arch"
    touch "$p/.orv-ready"
  fi
  # A server left from before a new display would keep its desktop on the old one.
  [ "$new_display" = 1 ] && { quiet wineserver -k || true; }
  # Wine's services must not inherit ctest's pipes: start them here with
  # every standard stream on /dev/null and keep the server alive.
  quiet wineserver -p || true   # already running is fine
  quiet "$loader" cmd /c exit || true
  # 100 % scaling: the scaling tests change the DPI only while an installer
  # starts; a run that was cut off must not leave the prefix at 200 %.
  quiet "$loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f || true
  # Dialog fonts (MS Shell Dlg is Tahoma here) have no Chinese glyphs: link
  # them to the CJK font so Chinese texts are drawn, not boxes.
  if [ ! -f "$p/.orv-cjk" ]; then
    quiet "$loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f
    touch "$p/.orv-cjk"
  fi
  # Nor may it wait for a debugger: the automatic debugger (winedbg, started
  # for every unhandled exception) would keep the crashed process and what it
  # holds (the install lock) alive until it is done, a minute or more. An
  # empty command starts nothing, and the crashed process ends at once.
  if [ ! -f "$p/.orv-nodebugger" ]; then
    local view
    for view in 'HKLM\Software' 'HKLM\Software\Wow6432Node'; do
      [ "$name" = prefix32 ] && [ "$view" != 'HKLM\Software' ] && continue
      quiet "$loader" reg add "$view\Microsoft\Windows NT\CurrentVersion\AeDebug" /v Debugger /t REG_SZ /d '' /f
    done
    touch "$p/.orv-nodebugger"
  fi
  install_override printui "$name" "$p" "$loader"
  install_override newdev "$name" "$p" "$loader"
  install_monitor "$name" "$p" "$loader"
}

# The stand-ins for the system printer UI (fixtures/printui, so that
# "rundll32 printui.dll,PrintUIEntry" reaches it) and for Plug and Play driver
# updates (fixtures/newdev) as native overrides.
install_override() {
  local dll=$1 name=$2 p=$3 loader=$4
  install_system_files "fixtures/$dll/$dll.dll" "$dll.dll" "$name" "$p"
  if [ ! -f "$p/.orv-$dll" ]; then
    quiet "$loader" reg add 'HKCU\Software\Wine\DllOverrides' /v "$dll" /t REG_SZ /d native /f
    touch "$p/.orv-$dll"
  fi
}

# Copies the built files of a fixture into the prefix's system folders: the
# 64-bit build into the 64-bit prefix's system32, the 32-bit one into syswow64
# or the 32-bit prefix's system32 (again whenever the built file differs).
install_system_files() {  # build path below <flavour>/, file name, prefix name, prefix
  local rel=$1 file=$2 name=$3 p=$4 pairs src dst
  if [ "$name" = prefix32 ]; then
    pairs=("$build/i686/$rel:system32")
  else
    pairs=("$build/x86_64/$rel:system32" "$build/i686/$rel:syswow64")
  fi
  for pair in "${pairs[@]}"; do
    src=${pair%%:*} dst=$p/drive_c/windows/${pair##*:}
    [ -f "$src" ] && [ -d "$dst" ] || continue
    cmp -s "$src" "$dst/$file" || cp "$src" "$dst/$file"
  done
}

# The stand-in Standard TCP/IP port monitor (fixtures/tcpmon). Wine's spooler
# loads every monitor named below HKLM\System\CurrentControlSet\Control\
# Print\Monitors: the "Driver" value is the DLL, loaded by name from the
# system folder into each process that uses the spooler (so both builds are
# needed under WOW64), and its InitializePrintMonitor2 export is called.
install_monitor() {
  local name=$1 p=$2 loader=$3
  install_system_files fixtures/tcpmon/orvtcpmon.dll orvtcpmon.dll "$name" "$p"
  if [ ! -f "$p/.orv-tcpmon" ]; then
    quiet "$loader" reg add 'HKLM\System\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port' \
      /v Driver /t REG_SZ /d orvtcpmon.dll /f
    touch "$p/.orv-tcpmon"
  fi
}

# The Chinese system locales, for programs that must run on a Chinese
# Windows: made into the build tree (LOCPATH) rather than into the system.
make_locales() {
  local l
  for l in zh_CN zh_TW; do
    [ -f "$wdir/locale/$l.UTF-8/LC_CTYPE" ] && continue
    mkdir -p "$wdir/locale"
    quiet localedef -i "$l" -f UTF-8 "$wdir/locale/$l.UTF-8" || true
  done
}

case $cmd in
up)
  make_locales
  new_display=0
  if [ ! -f "$wdir/xvfb.pid" ] || ! kill -0 "$(cat "$wdir/xvfb.pid")" 2>/dev/null; then
    new_display=1
    exec 3>"$wdir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$wdir/xvfb.pid"
    exec 3>&-
    for _ in $(seq 300); do [ -s "$wdir/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$wdir/xvfb.display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  fi
  # Every Wine program of the tests needs the display, and so does the
  # prefix's desktop process: started by the first program that uses the
  # desktop, it ends about a second after the last one, and it keeps the
  # display of the program that started it. Without one, no window can be made.
  export DISPLAY=:$(head -n1 "$wdir/xvfb.display")
  for p in "${prefixes[@]}"; do up_prefix "$p"; done
  echo "export DISPLAY=$DISPLAY"
  ;;
down)
  for p in "${prefixes[@]}"; do
    WINEPREFIX=$wdir/$p quiet wineserver -k || true
  done
  if [ -f "$wdir/xvfb.pid" ]; then
    kill "$(cat "$wdir/xvfb.pid")" 2>/dev/null || true
    rm -f "$wdir/xvfb.pid" "$wdir/xvfb.display"
  fi
  ;;
*) echo "usage: $0 up|down BUILD_DIR" >&2; exit 2 ;;
esac

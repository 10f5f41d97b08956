#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the package.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
  wine wine64 wine32:i386
  xvfb xauth x11-utils imagemagick fonts-wqy-microhei locales
  file procps nlohmann-json3-dev python3 python3-jsonschema
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_updated=0
install_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    apt_updated=0
  fi
  [ $apt_updated = 1 ] || { "${sudo_cmd[@]}" apt-get update -qq; apt_updated=1; }
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  install_packages "${missing[@]}"
  echo "bootstrap: done"
fi

# Some kernels refuse 32-bit programs, and with them Wine's 32-bit half.
# User-mode emulation brings them back: qemu registered with binfmt_misc as
# the interpreter of i386 programs (F: the interpreter is opened now, so it
# also serves programs in other mount namespaces). Nothing happens where the
# kernel runs 32-bit programs itself, unless ORV_EMULATE_WINE32=1 asks for
# the emulation there too (binfmt_misc is asked before the kernel's own
# loader), to reproduce an emulating machine; scripts/test.sh takes such a
# registration away again when it ends.
#
# The emulator is qemu 10 from bookworm-backports: Debian 12's own qemu 7.2
# runs each 32-bit Wine process for about a minute, and a 32-bit Wine process
# that starts a thread while it shows a window dies under it ("qemu: uncaught
# target signal 11"), most times.
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
mode=$("$here/wine-run.sh" --wine32-mode)
if [ "${ORV_NO_WINE32:-0}" != 1 ] && { [ "$mode" != native ] || [ "${ORV_EMULATE_WINE32:-0}" = 1 ]; }; then
  case $mode in
  none) echo "bootstrap: this kernel cannot run 32-bit programs; registering qemu user-mode emulation for them" ;;
  native) echo "bootstrap: ORV_EMULATE_WINE32=1: registering qemu user-mode emulation for 32-bit programs" ;;
  esac
  version=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null | sed -n 's/^install ok installed //p' || true)
  if [ -z "$version" ] || dpkg --compare-versions "$version" lt 1:10; then
    if ! grep -rqs '^[^#]*bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      echo 'deb http://deb.debian.org/debian bookworm-backports main' \
        | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
      apt_updated=0
    fi
    echo "bootstrap: installing qemu-user 10 from bookworm-backports (user-mode emulation of 32-bit programs)"
    # Debian 12's qemu-user-static (7.2) goes; qemu-user-binfmt is not
    # wanted: it would register every architecture for good.
    install_packages -t bookworm-backports qemu-user qemu-user-static-
  fi
  [ -f "$binfmt/register" ] || "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  # A registration of another interpreter (the older emulator) is replaced.
  if [ -f "$binfmt/qemu-i386" ] && ! grep -qx "interpreter $qemu" "$binfmt/qemu-i386"; then
    echo -1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-i386" >/dev/null
  fi
  if [ ! -f "$binfmt/qemu-i386" ]; then
    printf '%s' ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$qemu:F" \
      | "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null
  fi
  [ "$(head -n1 "$binfmt/qemu-i386")" = enabled ] || echo 1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-i386" >/dev/null
  [ "$("$here/wine-run.sh" --wine32-mode)" = emulated ] \
    || { echo "bootstrap: 32-bit programs still do not run; the 32-bit tests will be left out" >&2; }
fi

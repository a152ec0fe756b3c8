#!/bin/sh
# Prints the Linux machines a release is built for, one line each:
#   DEBIAN_ARCHITECTURE TOOLCHAIN_FILE QEMU RELEASE_TOOLCHAIN_FILE
# first amd64, the build machine's own (toolchain file and qemu "-"), then
# one line for each glibc cross toolchain file in cmake/ (named from the
# top of the sources), which names the other two: qemu-QEMU-static runs its
# programs. RELEASE_TOOLCHAIN_FILE builds the release's binary: the musl
# toolchain file in cmake/musl/ of that architecture, or the glibc one
# (TOOLCHAIN_FILE, "-" for amd64) where musl has none.
#   tools/linux_targets.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# The value of set(NAME value) in FILE.
named() { sed -n "s/^set($1 \([a-z0-9_-]*\))\$/\1/p" "$2"; }
musl_file() {  # ARCH
  for file in "$top"/cmake/musl/*.cmake; do
    [ "$(named HDRVUE_DEBIAN_ARCHITECTURE "$file")" != "$1" ] || { echo "cmake/musl/${file##*/}"; return; }
  done
  echo "$2"
}
echo "amd64 - - $(musl_file amd64 -)"
for file in "$top"/cmake/*-linux-*.cmake; do
  [ "${file##*/}" != linux-cross.cmake ] || continue
  arch=$(named HDRVUE_DEBIAN_ARCHITECTURE "$file")
  qemu=$(named HDRVUE_QEMU "$file")
  [ -n "$arch" ] && [ -n "$qemu" ] || { echo "linux_targets: $file names no architecture or qemu" >&2; exit 1; }
  echo "$arch cmake/${file##*/} $qemu $(musl_file "$arch" "cmake/${file##*/}")"
done

#!/bin/sh
# Prints the Linux machines a release is built for, one line each:
#   DEBIAN_ARCHITECTURE TOOLCHAIN_FILE QEMU
# first amd64, the build machine's own (toolchain file and qemu "-"), then
# one line for each cross toolchain file in cmake/ (named from the top of
# the sources), which names the other two: qemu-QEMU-static runs its
# programs.
#   tools/linux_targets.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
echo "amd64 - -"
for file in "$top"/cmake/*-linux-*.cmake; do
  [ "${file##*/}" != linux-cross.cmake ] || continue
  arch=$(sed -n 's/^set(HDRVUE_DEBIAN_ARCHITECTURE \([a-z0-9]*\))$/\1/p' "$file")
  qemu=$(sed -n 's/^set(HDRVUE_QEMU \([a-z0-9_]*\))$/\1/p' "$file")
  [ -n "$arch" ] && [ -n "$qemu" ] || { echo "linux_targets: $file names no architecture or qemu" >&2; exit 1; }
  echo "$arch cmake/${file##*/} $qemu"
done

#!/bin/sh
# Unpacks Debian's musl-dev of each Debian architecture named into a folder
# of its own, FOLDER/ARCH, for the musl toolchain files (cmake/musl.cmake):
#   tools/musl_dev.sh FOLDER ARCH...
# The machine's own package lists and architectures are left as they are:
# apt-get reads the machine's sources into lists of its own under
# FOLDER/apt, downloads musl-dev:ARCH, and dpkg -x unpacks it. An
# architecture already unpacked in FOLDER is not fetched again, and when
# every one named is there nothing is downloaded at all. Prints nothing; on
# success each FOLDER/ARCH/usr/lib/*-linux-musl*/libc.a exists.
set -eu
[ $# -ge 2 ] || { echo "usage: tools/musl_dev.sh FOLDER ARCH..." >&2; exit 2; }
mkdir -p "$1"
folder=$(cd "$1" && pwd)
shift

unpacked() { ls "$folder/$1"/usr/lib/*-linux-musl*/libc.a >/dev/null 2>&1; }
missing=
for arch in "$@"; do
  unpacked "$arch" || missing="$missing $arch"
done
[ -n "$missing" ] || exit 0

# The lists of one architecture at a time: one update for several takes
# many times as long as one for each (the machine's own and its foreign
# architectures are left out too). ~20 MB of lists, dropped at the end.
apt=$folder/apt
for arch in $missing; do
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
  set -- -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1 \
    -o Acquire::Languages=none -o "APT::Architectures=$arch" -o APT::Sandbox::User=root
  apt-get "$@" -qq update >"$apt/update.log" 2>&1 ||
    { cat "$apt/update.log" >&2; echo "musl_dev: apt-get update failed" >&2; exit 1; }
  (cd "$apt/debs" && apt-get "$@" -qq download "musl-dev:$arch") ||
    { echo "musl_dev: no musl-dev for $arch" >&2; exit 1; }
  rm -rf "$folder/$arch.partial"
  dpkg -x "$apt/debs"/musl-dev_*_"$arch".deb "$folder/$arch.partial"
  mv "$folder/$arch.partial" "$folder/$arch"
  unpacked "$arch" || { echo "musl_dev: musl-dev:$arch holds no libc.a" >&2; exit 1; }
done
rm -rf "$apt"

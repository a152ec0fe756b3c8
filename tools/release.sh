#!/bin/sh
# Makes every release file of the commit checked out, byte for byte the same
# wherever and whenever it runs:
#   tools/release.sh OUTDIR
# OUTDIR (new or empty) then holds exactly
#   hdrvue_<version>-1_<arch>.deb           for each Debian architecture
#   hdrvue-<version>-linux-<arch>.tar.gz    the same, as a static binary
#                                           with its man page, licence and
#                                           README in one folder
#   hdrvue-<version>-1.<machine>.rpm        for x86_64, aarch64, ppc64le
#                                           and s390x
#   hdrvue-<version>-win64.zip              hdrvue-<version>-win32.zip
#   hdrvue-<version>.tar.gz                 SHA256SUMS
# where <arch> is each Debian architecture that tools/linux_targets.sh
# lists (amd64, arm64, armel, armhf, i386, mips64el, mipsel, ppc64el,
# riscv64, s390x). Every Linux binary is linked statically and hardened
# (cmake/hardening.cmake): against musl and static-pie, with the musl
# toolchain file of its architecture (cmake/musl/), where Debian 12 has a
# musl-dev for it; riscv64 has none, and its binary is glibc's, -static.
# Everything is built from `git archive HEAD` in a temporary folder: what is
# not committed is not released, and the checkout is not written to. It runs
# on an amd64 Debian machine, whose own compiler makes the amd64 build.
# Needs cmake, g++, the cross compilers g++-aarch64-linux-gnu,
# g++-arm-linux-gnueabi, g++-arm-linux-gnueabihf, g++-i686-linux-gnu,
# g++-mips64el-linux-gnuabi64, g++-mipsel-linux-gnu,
# g++-powerpc64le-linux-gnu, g++-riscv64-linux-gnu and g++-s390x-linux-gnu,
# g++-mingw-w64-x86-64 and -i686, musl-dev, dpkg-dev, rpm, git and python3;
# the musl-dev of the other architectures comes from the machine's apt
# sources (tools/musl_dev.sh), into the folder HDRVUE_MUSL_DEV names, which
# keeps it for the next run, or into the temporary folder.
# HDRVUE_JOBS sets how many compilers run at once (the number of processors
# by default).
set -eu
[ $# -eq 1 ] || { echo "usage: tools/release.sh OUTDIR" >&2; exit 2; }

# The same bytes from every checkout, clock and shell: modes from a fixed
# umask, times from the last commit, zip times in UTC, one collation.
umask 022
TZ=UTC
LC_ALL=C
export TZ LC_ALL
unset CFLAGS CXXFLAGS LDFLAGS CPPFLAGS MAKEFLAGS

checkout=$(cd "$(dirname "$0")/.." && pwd)
tools=$checkout/tools
git -C "$checkout" rev-parse --verify -q HEAD >/dev/null ||
  { echo "release: $checkout is not a git checkout with a commit" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git -C "$checkout" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
[ -z "$(git -C "$checkout" status --porcelain)" ] ||
  echo "release: the checkout has changes that are not committed; they are left out" >&2

mkdir -p "$1"
out=$(cd "$1" && pwd)
[ -z "$(ls -A "$out")" ] || { echo "release: $out is not empty" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(hdrvue VERSION \([0-9.]*\) .*/\1/p' "$checkout/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
top=hdrvue-$version

# The sources, as committed.
mkdir "$work/$top"
git -C "$checkout" archive --format=tar HEAD | tar -x -C "$work/$top"
source=$work/$top

# Release builds without tests, build paths kept out of what is compiled.
jobs=${HDRVUE_JOBS:-$(nproc)}
build() {  # NAME [cmake options...]
  name=$1
  shift
  cmake -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHDRVUE_STATIC=ON \
    "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$work=." "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" --parallel "$jobs" >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "release: the $name build failed" >&2; exit 1; }
}
package() {  # NAME GENERATOR
  (cd "$work/$1" && cpack -G "$2" >>"$work/$1.log" 2>&1) ||
    { cat "$work/$1.log" >&2; echo "release: cpack in the $1 build failed" >&2; exit 1; }
}
# The Debian architectures that also get an RPM: Fedora's primary ones.
rpm_arches="amd64 arm64 ppc64el s390x"
"$source/tools/linux_targets.sh" > "$work/linux-targets"
# musl-dev for every architecture but the machine's own, whose installed
# one cmake/musl.cmake takes.
musl=${HDRVUE_MUSL_DEV:-$work/musl-dev}
mkdir -p "$musl"
musl=$(cd "$musl" && pwd)
foreign_musl=$(awk '$1 != "amd64" && $4 ~ /^cmake\/musl\// { print $1 }' "$work/linux-targets")
[ -z "$foreign_musl" ] || "$source/tools/musl_dev.sh" "$musl" $foreign_musl
arches=
while read -r arch _ _ toolchain <&3; do
  set -- -DHDRVUE_STATIC=ON -DHDRVUE_HARDEN=ON
  [ "$toolchain" = - ] || set -- "$@" "-DCMAKE_TOOLCHAIN_FILE=$source/$toolchain"
  case " $foreign_musl " in
    *" $arch "*) set -- "$@" "-DHDRVUE_MUSL_ROOT=$musl/$arch" ;;
  esac
  build "$arch" "$@"
  package "$arch" DEB
  case " $rpm_arches " in
    *" $arch "*) package "$arch" RPM ;;
  esac
  # The static tarball: the stripped program as the packages hold it.
  cmake --install "$work/$arch" --prefix "$work/stage-$arch" --component Unspecified --strip \
    >>"$work/$arch.log" 2>&1 || { cat "$work/$arch.log" >&2; echo "release: installing the $arch build failed" >&2; exit 1; }
  folder=$work/tarballs/$top-linux-$arch
  mkdir -p "$folder"
  cp "$work/stage-$arch/bin/hdrvue" "$work/$arch/hdrvue.1" "$source/LICENSE" "$folder/"
  cp "$work/$arch/README-linux.txt" "$folder/README"
  arches="$arches $arch"
done 3< "$work/linux-targets"
build win64 "-DCMAKE_TOOLCHAIN_FILE=$source/cmake/mingw-w64-x86_64.cmake"
build win32 "-DCMAKE_TOOLCHAIN_FILE=$source/cmake/mingw-w64-i686.cmake"
for name in win64 win32; do package $name ZIP; done

# CPack's .deb is reproducible but for Installed-Size, which it adds up from
# the file system; its zip lists entries in readdir order with times of
# the local zone. Both are rewritten.
debs=
for arch in $arches; do
  deb=hdrvue_${version}-1_$arch.deb
  python3 "$tools/release_archives.py" deb "$work/$arch/$deb" "$out/$deb"
  debs="$debs $deb"
done
for width in win64 win32; do
  python3 "$tools/release_archives.py" zip "$work/$width/$top-$width.zip" "$out/$top-$width.zip"
done
tarballs=
for arch in $arches; do
  tarball=$top-linux-$arch.tar.gz
  python3 "$tools/release_archives.py" tar "$work/tarballs/$top-linux-$arch" "$out/$tarball"
  tarballs="$tarballs $tarball"
done
# CPack's RPM is reproducible as it stands, with the times, host and
# packager that install_and_package.cmake gives rpmbuild.
rpms=
for arch in $rpm_arches; do
  for rpm in "$work/$arch"/hdrvue-"$version"-1.*.rpm; do
    cp "$rpm" "$out/"
    rpms="$rpms ${rpm##*/}"
  done
done

# The source tarball: one top folder, sorted, owned by root, modes from the
# umask above, every time the commit's.
tar -C "$work" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --mode=go-w -cf - "$top" | gzip -9n > "$out/$top.tar.gz"

cd "$out"
sha256sum $debs $rpms $tarballs "$top-win64.zip" "$top-win32.zip" "$top.tar.gz" > SHA256SUMS
touch -d "@$SOURCE_DATE_EPOCH" ./*
cat SHA256SUMS

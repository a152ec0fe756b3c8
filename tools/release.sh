#!/bin/sh
# Makes every release file of the commit checked out, byte for byte the same
# wherever and whenever it runs:
#   tools/release.sh OUTDIR
# OUTDIR (new or empty) then holds exactly
#   hdrvue_<version>-1_amd64.deb   hdrvue_<version>-1_arm64.deb
#   hdrvue-<version>-win64.zip     hdrvue-<version>-win32.zip
#   hdrvue-<version>.tar.gz        SHA256SUMS
# Everything is built from `git archive HEAD` in a temporary folder: what is
# not committed is not released, and the checkout is not written to.
# Needs cmake, g++, g++-aarch64-linux-gnu, g++-mingw-w64-x86-64 and -i686,
# dpkg-dev, git and python3.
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
build() {  # NAME [cmake options...]
  name=$1
  shift
  cmake -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DHDRVUE_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$work=." "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" --parallel >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "release: the $name build failed" >&2; exit 1; }
}
package() {  # NAME GENERATOR
  (cd "$work/$1" && cpack -G "$2" >>"$work/$1.log" 2>&1) ||
    { cat "$work/$1.log" >&2; echo "release: cpack in the $1 build failed" >&2; exit 1; }
}
build amd64
build arm64 --toolchain "$source/cmake/aarch64-linux-gnu.cmake"
build win64 --toolchain "$source/cmake/mingw-w64-x86_64.cmake"
build win32 --toolchain "$source/cmake/mingw-w64-i686.cmake"
for name in amd64 arm64; do package $name DEB; done
for name in win64 win32; do package $name ZIP; done

# CPack's .deb is reproducible but for Installed-Size, which it adds up from
# the file system; its zip lists entries in readdir order with times of
# the local zone. Both are rewritten.
for arch in amd64 arm64; do
  python3 "$tools/release_archives.py" deb "$work/$arch/hdrvue_${version}-1_$arch.deb" \
    "$out/hdrvue_${version}-1_$arch.deb"
done
for width in win64 win32; do
  python3 "$tools/release_archives.py" zip "$work/$width/$top-$width.zip" "$out/$top-$width.zip"
done

# The source tarball: one top folder, sorted, owned by root, modes from the
# umask above, every time the commit's.
tar -C "$work" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --mode=go-w -cf - "$top" | gzip -9n > "$out/$top.tar.gz"

cd "$out"
sha256sum "hdrvue_${version}-1_amd64.deb" "hdrvue_${version}-1_arm64.deb" \
  "$top-win64.zip" "$top-win32.zip" "$top.tar.gz" > SHA256SUMS
touch -d "@$SOURCE_DATE_EPOCH" ./*
cat SHA256SUMS

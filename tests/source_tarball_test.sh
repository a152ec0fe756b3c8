#!/bin/sh
# The source tarball that CPack makes (cpack --config CPackSourceConfig.cmake)
# of sources that lie under a folder named build-area, as git-buildpackage
# puts them, in a folder whose name has a character that regular
# expressions take for an operator (as in a Debian version, 1.0+dfsg), with
# a build tree inside: the tarball holds the sources, in one top folder,
# and not the build tree.
#   source_tarball_test.sh CMAKE CPACK SOURCE_DIR
set -eu
cmake=$1
cpack=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/build-area/hdrvue-1.0+dfsg
mkdir -p "$copy"
for entry in "$source"/* "$source"/.[!.]*; do
  [ -e "$entry" ] || continue
  case ${entry##*/} in build*|.git|_CPack_Packages) continue ;; esac
  cp -R "$entry" "$copy/"
done
build=$copy/build-test
"$cmake" -S "$copy" -B "$build" -DBUILD_TESTING=OFF >"$work/log" 2>&1 &&
  (cd "$build" && "$cpack" --config CPackSourceConfig.cmake) >>"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
version=$(sed -n 's/^project(hdrvue VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
top=hdrvue-$version
tar tzf "$build/$top.tar.gz" | sed 's,/$,,' | sort > "$work/listed"
# Every entry of the copy but its build tree, .gitignore and what editors,
# IDEs and packaging leave behind.
(cd "$copy" && find . -mindepth 1 -path ./build-test -prune -o -print) | sed "s,^\.,$top," |
  grep -Ev "^$top/(\.gitignore|CMakeUserPresets\.json)\$|^$top/\.(vscode|idea)(/|\$)|~\$|\.sw[op]\$|/#[^/]*#\$|/\.#|\.(orig|rej|deb|zip)\$|\.tar\.gz\$" |
  sort > "$work/copied"
diff "$work/copied" "$work/listed" || { echo "the tarball holds other entries than the sources"; exit 1; }
grep -qx "$top/src/driver/hdrvue.cc" "$work/listed" || { echo "the tarball lacks the sources"; exit 1; }
echo "source tarball: ok ($(wc -l < "$work/listed") entries)"

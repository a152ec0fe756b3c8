#!/bin/sh
# Installs the build into a staging directory, as an RPM package build or
# any other distribution's packaging installs it, and checks what a user
# gets: the binary where the shell finds it, the licence, a man page as it
# is that renders with no warnings, has every section and names the version
# built in its footer, and nothing else (what only the Debian package carries
# stays out, and rpmbuild finds no file it was not told of); an installed
# binary that reports, and sample reports in the man page that are what
# that binary prints.
#   install_test.sh [--program PROGRAM] CMAKE BUILD_DIR SOURCE_DIR [EMULATOR]
# CMAKE is the cmake that configured the build; EMULATOR runs a cross-built
# binary (qemu-aarch64-static). With --program, the reports are those of
# PROGRAM, a hdrvue built elsewhere (HDRVUE_PROGRAM in tests/CMakeLists.txt),
# in place of the installed binary.
set -eu
program=
if [ "$1" = --program ]; then
  program=$2
  shift 2
fi
cmake=$1
build=$2
source=$3
emulator=${4:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage/root "$cmake" --install "$build" --prefix /usr/local >/dev/null
binary=$stage/root/usr/local/bin/hdrvue
page=$stage/root/usr/local/share/man/man1/hdrvue.1
[ -x "$binary" ] || { echo "not installed: bin/hdrvue"; exit 1; }
[ -f "$page" ] || { echo "not installed: share/man/man1/hdrvue.1"; exit 1; }
# The licence where Arch and Fedora look, unless the build leaves it out.
licences=$(sed -n 's/^HDRVUE_INSTALL_LICENSEDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -n "$licences" ]; then
  cmp -s "$source/LICENSE" "$stage/root/usr/local/$licences/LICENSE" || { echo "not installed: $licences/LICENSE"; exit 1; }
fi
{ echo usr/local/bin/hdrvue; echo usr/local/share/man/man1/hdrvue.1
  [ -z "$licences" ] || echo "usr/local/$licences/LICENSE"; } | sort > "$stage/wanted"
(cd "$stage/root" && find . ! -type d | sed 's,^\./,,' | sort) > "$stage/installed"
diff "$stage/wanted" "$stage/installed" >/dev/null ||
  { echo "an install holds other files than the program, its man page and its licence:"
    diff "$stage/wanted" "$stage/installed"; exit 1; }

version=$(sed -n 's/^project(hdrvue VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
grep -qx "\.Os hdrvue $version" "$page" || { echo "the man page's footer does not name hdrvue $version"; exit 1; }

if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$rendered" | grep -q "^$section\$" || { echo "man page lacks $section"; exit 1; }
  done
  footer=$(printf '%s\n' "$rendered" | tail -n 1)
  case $footer in
    "hdrvue $version "*" hdrvue $version") ;;
    *) echo "the man page's footer reads: $footer"; exit 1 ;;
  esac
fi

[ -z "$program" ] || binary=$program
out=$(setsid $emulator "$binary" "$source/samples/orders.dbf" </dev/null)
case $out in
  *"Dialect             : FoxBase+"*) ;;
  *) echo "the installed binary did not report the sample: $out"; exit 1 ;;
esac
# Each literal block after a line '.\" The output of: hdrvue ARGUMENT' is
# that run in the source directory, without its leading and trailing empty
# lines.
awk -v dir="$stage" '
  /^\.\\" The output of: hdrvue / { n++; print $NF > (dir "/example-" n ".argument"); wanted = 1; next }
  wanted && /^\.Bd -literal/ { inside = 1; printf "" > (dir "/example-" n ".shown"); next }
  inside && /^\.Ed$/ { inside = 0; wanted = 0; next }
  inside { gsub(/\\-/, "-"); gsub(/\\&/, ""); print > (dir "/example-" n ".shown") }' "$page"
examples=0
for argument_file in "$stage"/example-*.argument; do
  [ -f "$argument_file" ] || break
  shown=${argument_file%.argument}.shown
  argument=$(cat "$argument_file")
  [ -f "$shown" ] || { echo "the man page shows no output of hdrvue $argument"; exit 1; }
  printed=$(cd "$source" && setsid $emulator "$binary" "$argument" </dev/null | sed '/./,$!d')
  [ "$printed" = "$(cat "$shown")" ] ||
    { echo "the man page shows another output of hdrvue $argument than it prints:"; printf '%s\n' "$printed"; exit 1; }
  examples=$((examples + 1))
done
[ "$examples" -ge 2 ] || { echo "the man page shows $examples sample reports, not both"; exit 1; }
echo "install: ok"

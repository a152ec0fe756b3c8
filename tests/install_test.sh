#!/bin/sh
# Installs the build into a staging directory and checks what a user gets:
# the binary where the shell finds it, a man page that renders with no
# warnings and has every section, and an installed binary that reports.
#   install_test.sh BUILD_DIR SOURCE_DIR [EMULATOR]
# EMULATOR runs a cross-built binary (qemu-aarch64-static).
set -eu
build=$1
source=$2
emulator=${3:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" --prefix /usr/local >/dev/null
binary=$stage/usr/local/bin/hdrvue
page=$stage/usr/local/share/man/man1/hdrvue.1.gz
[ -x "$binary" ] || { echo "not installed: bin/hdrvue"; exit 1; }
[ -f "$page" ] || { echo "not installed: share/man/man1/hdrvue.1.gz"; exit 1; }
[ -f "$stage/usr/local/share/doc/hdrvue/copyright" ] || { echo "not installed: the copyright"; exit 1; }
# What only the Debian package carries stays out of an ordinary install.
[ ! -e "$stage/usr/local/share/lintian" ] || { echo "an ordinary install holds lintian overrides"; exit 1; }

if command -v man >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$rendered" | grep -q "^$section\$" || { echo "man page lacks $section"; exit 1; }
  done
fi

out=$(setsid $emulator "$binary" "$source/samples/orders.dbf" </dev/null)
case $out in
  *"Dialect             : FoxBase+"*) ;;
  *) echo "the installed binary did not report the sample: $out"; exit 1 ;;
esac
echo "install: ok"

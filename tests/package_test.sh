#!/bin/sh
# Makes the packages with CPack and checks what a user gets from each:
# the .deb (its contents, its control fields, lintian, the unpacked binary),
# the source tarball (its one top folder, and the README's two commands run
# in it) and, given a Windows build tree, the zip (its contents, line ends).
#   package_test.sh SOURCE_DIR RELEASE_BUILD_DIR [WINDOWS_BUILD_DIR]
set -eu
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
windows=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
fail() { echo "package: $*"; exit 1; }

# The Debian package.
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/hdrvue_${version}-1_amd64.deb
[ -f "$deb" ] || fail "no $deb"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 > "$work/contents"
cat > "$work/expected" <<LIST
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/hdrvue
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/hdrvue/
-rw-r--r-- root/root ./usr/share/doc/hdrvue/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/hdrvue/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/hdrvue/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/hdrvue
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/hdrvue.1.gz
LIST
sort -k3 "$work/expected" | diff - "$work/contents" || fail "the .deb holds other files than these"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "section"
[ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "priority"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no extended description"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian"

dpkg-deb -x "$deb" "$work/root"
readelf -S "$work/root/usr/bin/hdrvue" | grep -q '\.symtab' && fail "the packaged binary is not stripped"
zcat "$work/root/usr/share/man/man1/hdrvue.1.gz" | cmp -s - "$source/doc/hdrvue.1" || fail "the man page"
expected=$(setsid "$build/hdrvue" "$source/samples/orders.dbf" </dev/null)
unpacked=$(setsid "$work/root/usr/bin/hdrvue" "$source/samples/orders.dbf" </dev/null)
[ "$unpacked" = "$expected" ] || fail "the unpacked binary reports otherwise: $unpacked"
echo "deb: ok ($(basename "$deb"))"

# The source tarball.
(cd "$build" && cpack --config CPackSourceConfig.cmake -G TGZ >/dev/null)
tarball=$build/hdrvue-${version}.tar.gz
[ -f "$tarball" ] || fail "no $tarball"
tar tzf "$tarball" > "$work/files"
grep -v "^hdrvue-${version}/" "$work/files" && fail "entries outside the top folder"
grep -E '/\.git/|/build[^/]*/|~$|\.swp$' "$work/files" && fail "build trees, .git or editor files"
for needed in .ci/run README.md LICENSE CMakeLists.txt doc/hdrvue.1 samples/orders.dbf tests/CMakeLists.txt; do
  grep -qx "hdrvue-${version}/$needed" "$work/files" || fail "the tarball lacks $needed"
done
tar xzf "$tarball" -C "$work"
# The README's first two commands, as a user would type them.
awk '/^```sh$/ { inside = 1; next } /^```/ { if (inside) exit } inside' "$source/README.md" > "$work/readme-commands"
[ "$(wc -l < "$work/readme-commands")" -eq 2 ] || fail "the README's first block is not two commands"
(cd "$work/hdrvue-${version}" && setsid sh -e "$work/readme-commands" </dev/null > "$work/readme-run" 2>&1) ||
  { tail -20 "$work/readme-run"; fail "the README's commands fail in the unpacked tarball"; }
grep -q "Dialect             : FoxBase+" "$work/readme-run" || fail "the tarball's build did not report the sample"
echo "tarball: ok ($(basename "$tarball"))"

# The Windows zip.
if [ -n "$windows" ]; then
  (cd "$windows" && cpack -G ZIP >/dev/null)
  zip=$windows/hdrvue-${version}-win64.zip
  [ -f "$zip" ] || fail "no $zip"
  python3 - "$zip" "hdrvue-${version}-win64" <<'PY' || fail "the zip"
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
top = sys.argv[2]
names = sorted(i.filename for i in archive.infolist() if not i.filename.endswith("/"))
expected = sorted(f"{top}/{n}" for n in ("hdrvue.exe", "LICENSE", "README.txt"))
if names != expected:
    sys.exit(f"zip holds {names}, not {expected}")
if not archive.read(f"{top}/hdrvue.exe").startswith(b"MZ"):
    sys.exit("hdrvue.exe is not a Windows program")
for text in ("README.txt", "LICENSE"):
    data = archive.read(f"{top}/{text}")
    if data.count(b"\n") == 0 or data.count(b"\n") != data.count(b"\r\n"):
        sys.exit(f"{text} does not have CR LF line ends throughout")
readme = archive.read(f"{top}/README.txt").decode()
for words in ("cmd", "PowerShell", "Windows Terminal", "ERRORLEVEL", "LASTEXITCODE"):
    if words not in readme:
        sys.exit(f"README.txt does not mention {words}")
PY
  echo "zip: ok ($(basename "$zip"))"
fi

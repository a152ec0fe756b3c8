#!/bin/sh
# Checks what a user gets from each file tools/release.sh made: SHA256SUMS
# (it verifies, and names every other file), the source tarball (its one top
# folder, and the README's two commands run in it), the .deb of each Debian
# architecture that tools/linux_targets.sh lists (contents, control fields,
# lintian, the unpacked binary's machine and hardening, and its reports on
# the sample and on a table and an index past 4 GiB, each the same as the
# tarball's amd64 build gives, under qemu-<arch>-static for the other
# architectures), the static tarball of each (its one folder, the same
# binary), the RPMs (contents, the licence marked as one, rpmlint, the
# binary taken out with rpm2cpio run under its qemu) and both zips
# (contents, line ends, the exe's machine, DLLs, version resource and
# manifest).
#   package_test.sh SOURCE_DIR RELEASE_DIR
set -eu
source=$(cd "$1" && pwd)
release=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(hdrvue VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
fail() { echo "package: $*"; exit 1; }
# The man page as the build makes it: the version in its footer.
sed "s/@PROJECT_VERSION@/$version/g" "$source/doc/hdrvue.1" > "$work/hdrvue.1"

# Exactly the release files, and their checksums.
"$source/tools/linux_targets.sh" > "$work/linux-targets"
{
  echo SHA256SUMS
  echo "hdrvue-${version}-win32.zip"
  echo "hdrvue-${version}-win64.zip"
  echo "hdrvue-${version}.tar.gz"
  while read -r arch _ _; do
    echo "hdrvue_${version}-1_$arch.deb"
    echo "hdrvue-${version}-linux-$arch.tar.gz"
  done < "$work/linux-targets"
  for machine in x86_64 aarch64 ppc64le s390x; do echo "hdrvue-${version}-1.$machine.rpm"; done
} | LC_ALL=C sort > "$work/names"
[ "$(grep -c '\.deb$' "$work/names")" -eq 10 ] || fail "not the ten Debian architectures: $(cat "$work/linux-targets")"
(cd "$release" && ls -A | LC_ALL=C sort) | diff "$work/names" - || fail "$release holds other files than these"
(cd "$release" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not verify"
grep -vx SHA256SUMS "$work/names" > "$work/summed"
awk '{ print $2 }' "$release/SHA256SUMS" | LC_ALL=C sort | diff "$work/summed" - ||
  fail "SHA256SUMS does not name each of the other files once"
echo "SHA256SUMS: ok"

# The source tarball.
tarball=$release/hdrvue-${version}.tar.gz
tar tzf "$tarball" > "$work/files"
grep -v "^hdrvue-${version}/" "$work/files" && fail "entries outside the top folder"
grep -E '/\.git/|/build[^/]*/|~$|\.swp$' "$work/files" && fail "build trees, .git or editor files"
for needed in .ci/run README.md LICENSE CMakeLists.txt doc/hdrvue.1 samples/orders.dbf tests/CMakeLists.txt tools/release.sh; do
  grep -qx "hdrvue-${version}/$needed" "$work/files" || fail "the tarball lacks $needed"
done
tar xzf "$tarball" -C "$work"
# The README's first two commands, as a user would type them.
awk '/^```sh$/ { inside = 1; next } /^```/ { if (inside) exit } inside' "$source/README.md" > "$work/readme-commands"
[ "$(wc -l < "$work/readme-commands")" -eq 2 ] || fail "the README's first block is not two commands"
(cd "$work/hdrvue-${version}" && setsid sh -e "$work/readme-commands" </dev/null > "$work/readme-run" 2>&1) ||
  { tail -20 "$work/readme-run"; fail "the README's commands fail in the unpacked tarball"; }
grep -q "Dialect             : FoxBase+" "$work/readme-run" || fail "the tarball's build did not report the sample"
built=$work/hdrvue-${version}/build/hdrvue
echo "tarball: ok ($(basename "$tarball"))"

# The Debian packages: the unpacked binary reports as the tarball's build
# does, on the sample and on a sparse table and index of 5 GiB.
cp "$source/samples/orders.dbf" "$work/large.dbf"
cp "$source/samples/orders.ntx" "$work/large.ntx"
truncate -s 5G "$work/large.dbf" "$work/large.ntx"
reports() {  # [EMULATOR] BINARY
  for file in "$source/samples/orders.dbf" "$work/large.dbf" "$work/large.ntx"; do
    setsid -w "$@" "$file" </dev/null || echo "status $?"
  done
}
reports "$built" > "$work/expected-reports"
grep -q "Index Expression : ORDERS->CUSTOMER" "$work/expected-reports" || fail "the tarball's build did not report the large index"
# Hardened as cmake/hardening.cmake builds it: static (no program
# interpreter) with the relocated data made read-only (GNU_RELRO), and
# static-pie with immediate binding on the architectures whose C library
# links one.
hardened() {  # ARCH BINARY
  readelf -lW "$2" > "$work/segments"
  readelf -hdW "$2" > "$work/dynamic"
  grep -q ' INTERP ' "$work/segments" && fail "the $1 binary is not static: it names a program interpreter"
  grep -q ' GNU_RELRO ' "$work/segments" || fail "the $1 binary has no read-only relocated data (-z relro)"
  case " amd64 arm64 i386 " in
    *" $1 "*)
      grep -q 'Type: *DYN' "$work/dynamic" || fail "the $1 binary is not static-pie: $(grep Type: "$work/dynamic")"
      grep -q 'FLAGS_1).*NOW.*PIE\|FLAGS_1).*PIE.*NOW' "$work/dynamic" || fail "the $1 binary is not bound at once (-z now)"
      ;;
    *) grep -q 'Type: *EXEC' "$work/dynamic" || fail "the $1 binary is not static: $(grep Type: "$work/dynamic")" ;;
  esac
}
while read -r arch _ qemu <&3; do
  deb=$release/hdrvue_${version}-1_$arch.deb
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
  sort -k3 "$work/expected" | diff - "$work/contents" || fail "the $arch .deb holds other files than these"
  [ "$(dpkg-deb -f "$deb" Package)" = hdrvue ] || fail "$arch: package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "${version}-1" ] || fail "$arch: version"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$arch: architecture $(dpkg-deb -f "$deb" Architecture)"
  [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "$arch: section"
  [ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "$arch: priority"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "$arch: no maintainer"
  [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "$arch: no extended description"
  lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges' || true
  lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian on the $arch .deb"

  root=$work/root-$arch
  dpkg-deb -x "$deb" "$root"
  # Installed-Size as dpkg-gencontrol counts it: KiB of each file rounded
  # up, 1 for each folder, the root included.
  size=$(find "$root" -printf '%y %s\n' | awk '{ total += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print total }')
  [ "$(dpkg-deb -f "$deb" Installed-Size)" = "$size" ] || fail "$arch: Installed-Size $(dpkg-deb -f "$deb" Installed-Size), not $size"
  readelf -S "$root/usr/bin/hdrvue" | grep -q '\.symtab' && fail "the $arch binary is not stripped"
  # What readelf says of each machine: class, byte order, machine, and for
  # 32-bit ARM the float ABI, which tells armhf from armel.
  case $arch in
    amd64) machine="ELF64; 2's complement, little endian; Advanced Micro Devices X86-64; *" ;;
    arm64) machine="ELF64; 2's complement, little endian; AArch64; *" ;;
    armel) machine="ELF32; 2's complement, little endian; ARM; *, soft-float ABI; " ;;
    armhf) machine="ELF32; 2's complement, little endian; ARM; *, hard-float ABI; " ;;
    i386) machine="ELF32; 2's complement, little endian; Intel 80386; *" ;;
    mips64el) machine="ELF64; 2's complement, little endian; MIPS R3000; *" ;;
    mipsel) machine="ELF32; 2's complement, little endian; MIPS R3000; *" ;;
    ppc64el) machine="ELF64; 2's complement, little endian; PowerPC64; *" ;;
    riscv64) machine="ELF64; 2's complement, little endian; RISC-V; *" ;;
    s390x) machine="ELF64; 2's complement, big endian; IBM S/390; *" ;;
    *) fail "no machine known for $arch" ;;
  esac
  elf=$(readelf -h "$root/usr/bin/hdrvue" | awk -F': +' '/^ *(Class|Data|Machine|Flags):/ { printf "%s; ", $2 }')
  case $elf in
    $machine) ;;
    *) fail "the $arch binary is for another machine: $elf" ;;
  esac
  hardened "$arch" "$root/usr/bin/hdrvue"
  zcat "$root/usr/share/man/man1/hdrvue.1.gz" | cmp -s - "$work/hdrvue.1" || fail "the $arch man page"
  if [ "$qemu" = - ]; then
    reports "$root/usr/bin/hdrvue" > "$work/reports-$arch"
  else
    reports "qemu-$qemu-static" "$root/usr/bin/hdrvue" > "$work/reports-$arch"
  fi
  diff "$work/expected-reports" "$work/reports-$arch" || fail "the unpacked $arch binary reports otherwise"
  echo "deb: ok ($(basename "$deb"))"

  # The static tarball: one folder holding the same binary, the man page,
  # the licence and a plain-text README.
  top=hdrvue-${version}-linux-$arch
  tar -tvzf "$release/$top.tar.gz" | awk '{ print $1, $2, $6 }' > "$work/contents"
  cat > "$work/expected" <<LIST
drwxr-xr-x root/root $top/
-rw-r--r-- root/root $top/LICENSE
-rw-r--r-- root/root $top/README
-rwxr-xr-x root/root $top/hdrvue
-rw-r--r-- root/root $top/hdrvue.1
LIST
  diff "$work/expected" "$work/contents" || fail "the $arch tarball holds other files than these"
  mkdir "$work/tar-$arch"
  tar -xzf "$release/$top.tar.gz" -C "$work/tar-$arch"
  cmp -s "$work/tar-$arch/$top/hdrvue" "$root/usr/bin/hdrvue" || fail "the $arch tarball's binary is not the .deb's"
  cmp -s "$work/tar-$arch/$top/hdrvue.1" "$work/hdrvue.1" || fail "the $arch tarball's man page"
  cmp -s "$work/tar-$arch/$top/LICENSE" "$source/LICENSE" || fail "the $arch tarball's licence"
  LC_ALL=C grep -q '[^ -~]' "$work/tar-$arch/$top/README" && fail "the $arch tarball's README is not plain ASCII text"
  grep -q "^hdrvue $version for Linux$" "$work/tar-$arch/$top/README" || fail "the $arch tarball's README names no version"
  echo "tarball: ok ($top.tar.gz)"
done 3< "$work/linux-targets"

# The RPMs: the program, the man page, the docs and the licence marked as
# one; rpmlint finds nothing but what every static, unsigned package gets;
# the binary rpm2cpio takes out is the .deb's and runs under its qemu.
for pair in x86_64:amd64 aarch64:arm64 ppc64le:ppc64el s390x:s390x; do
  machine=${pair%%:*}
  arch=${pair#*:}
  name=hdrvue-${version}-1.$machine.rpm
  mkdir "$work/rpm-$arch"
  cp "$release/$name" "$work/rpm-$arch/"
  rpm=$work/rpm-$arch/$name
  [ "$(rpm -qp --qf '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}' "$rpm")" = "hdrvue $version 1 $machine MIT" ] ||
    fail "$name: $(rpm -qp --qf '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}' "$rpm")"
  rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm" \
    > "$work/contents"
  cat > "$work/expected" <<LIST
-rwxr-xr-x root/root  /usr/bin/hdrvue
drwxr-xr-x root/root  /usr/share/licenses/hdrvue
-rw-r--r-- root/root l /usr/share/licenses/hdrvue/LICENSE
-rw-r--r-- root/root d /usr/share/man/man1/hdrvue.1.gz
LIST
  diff "$work/expected" "$work/contents" || fail "$name holds other files than these"
  [ "$(rpm -qp --requires "$rpm" | grep -vc '^rpmlib(')" -eq 0 ] || fail "$name requires $(rpm -qp --requires "$rpm")"
  (cd "$work/rpm-$arch" && rpmlint "$name" > rpmlint.out 2>&1) || true
  grep -E '^[^ ]+: E: ' "$work/rpm-$arch/rpmlint.out" | grep -vE ': E: (statically-linked-binary|no-signature)( |$)' &&
    fail "rpmlint finds errors in $name"
  grep -q ' 0 specfiles checked' "$work/rpm-$arch/rpmlint.out" || fail "rpmlint did not check $name: $(tail -3 "$work/rpm-$arch/rpmlint.out")"
  (cd "$work/rpm-$arch" && rpm2cpio "$name" | cpio -idm --quiet)
  cmp -s "$work/rpm-$arch/usr/bin/hdrvue" "$work/root-$arch/usr/bin/hdrvue" || fail "the binary of $name is not the .deb's"
  zcat "$work/rpm-$arch/usr/share/man/man1/hdrvue.1.gz" | cmp -s - "$work/hdrvue.1" || fail "the man page of $name"
  cmp -s "$work/rpm-$arch/usr/share/licenses/hdrvue/LICENSE" "$source/LICENSE" || fail "the licence of $name"
  qemu=$(awk -v arch="$arch" '$1 == arch { print $3 }' "$work/linux-targets")
  if [ "$qemu" = - ]; then
    reports "$work/rpm-$arch/usr/bin/hdrvue" > "$work/reports-rpm-$arch"
  else
    reports "qemu-$qemu-static" "$work/rpm-$arch/usr/bin/hdrvue" > "$work/reports-rpm-$arch"
  fi
  diff "$work/expected-reports" "$work/reports-rpm-$arch" || fail "the binary of $name reports otherwise"
  echo "rpm: ok ($name)"
done

# The Windows zips.
for width in win64 win32; do
  zip=$release/hdrvue-${version}-$width.zip
  python3 - "$zip" "hdrvue-${version}-$width" "$width" "$version" "$work/$width.exe" <<'PY' || fail "the $width zip"
import re, struct, sys, zipfile
import xml.etree.ElementTree as xml

archive = zipfile.ZipFile(sys.argv[1])
top, width, version, exe_copy = sys.argv[2:6]
names = sorted(i.filename for i in archive.infolist() if not i.filename.endswith("/"))
expected = sorted(f"{top}/{n}" for n in ("hdrvue.exe", "LICENSE", "README.txt"))
if names != expected:
    sys.exit(f"zip holds {names}, not {expected}")
exe = archive.read(f"{top}/hdrvue.exe")
if not exe.startswith(b"MZ"):
    sys.exit("hdrvue.exe is not a Windows program")
open(exe_copy, "wb").write(exe)
for text in ("README.txt", "LICENSE"):
    data = archive.read(f"{top}/{text}")
    if data.count(b"\n") == 0 or data.count(b"\n") != data.count(b"\r\n"):
        sys.exit(f"{text} does not have CR LF line ends throughout")
readme = archive.read(f"{top}/README.txt").decode()
for words in ("cmd", "PowerShell", "Windows Terminal", "ERRORLEVEL", "LASTEXITCODE", "Explorer",
              "32-bit"):
    if words not in readme:
        sys.exit(f"README.txt does not mention {words}")

# The machine, and the resources: (type, id) -> bytes.
pe = struct.unpack_from("<I", exe, 0x3C)[0]
machine, sections, optional_size = struct.unpack_from("<HH12xH", exe, pe + 4)
if machine != {"win64": 0x8664, "win32": 0x14C}[width]:
    sys.exit(f"hdrvue.exe is for machine {machine:#x}")
optional = pe + 24
magic = struct.unpack_from("<H", exe, optional)[0]
resource_rva = struct.unpack_from("<I", exe, optional + (112 if magic == 0x20B else 96) + 2 * 8)[0]
table = optional + optional_size
def offset_of(rva):
    for k in range(sections):
        size, address, _, raw = struct.unpack_from("<IIII", exe, table + 40 * k + 8)
        if address <= rva < address + max(size, 1):
            return raw + rva - address
    sys.exit(f"no section holds {rva:#x}")
base = offset_of(resource_rva)
def entries(at):
    named, numbered = struct.unpack_from("<HH", exe, base + at + 12)
    for k in range(named + numbered):
        yield struct.unpack_from("<II", exe, base + at + 16 + 8 * k)
resources = {}
for kind, types in entries(0):
    for number, names_at in entries(types & 0x7FFFFFFF):
        for _, leaf in entries(names_at & 0x7FFFFFFF):
            rva, size = struct.unpack_from("<II", exe, base + leaf)
            resources[(kind, number)] = exe[offset_of(rva):offset_of(rva) + size]

version_block = resources.get((16, 1))
if version_block is None:
    sys.exit("hdrvue.exe has no version resource")
text = version_block.decode("utf-16-le", "replace")
for key, value in (("FileDescription", None), ("FileVersion", version), ("ProductName", "hdrvue"),
                   ("ProductVersion", version), ("InternalName", "hdrvue"),
                   ("LegalCopyright", "Copyright (c) 2026 the hdrvue authors"),
                   ("OriginalFilename", "hdrvue.exe")):
    found = re.search(key + "\0+([^\0]*)\0", text)
    if not found or not found.group(1) or (value is not None and found.group(1) != value):
        sys.exit(f"version resource: {key} is {found and found.group(1)!r}")
manifest = resources.get((24, 1))
if manifest is None:
    sys.exit("hdrvue.exe has no application manifest")
tree = xml.fromstring(manifest)
level = [e.get("level") for e in tree.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
if level != ["asInvoker"]:
    sys.exit(f"manifest: execution level {level}")
systems = {e.get("Id") for e in tree.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
wanted = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
if systems != wanted:
    sys.exit(f"manifest: supported systems {systems}")
long_paths = [e.text for e in tree.iter("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware")]
if long_paths != ["true"]:
    sys.exit(f"manifest: longPathAware {long_paths}")
PY
  if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
    x86_64-w64-mingw32-objdump -p "$work/$width.exe" | awk '/DLL Name/ { print $3 }' | sort > "$work/dlls"
    printf 'KERNEL32.dll\nmsvcrt.dll\n' | cmp -s - "$work/dlls" || fail "the $width hdrvue.exe needs more DLLs than Windows has: $(cat "$work/dlls")"
  fi
  echo "zip: ok ($(basename "$zip"))"
done

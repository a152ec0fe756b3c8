#!/bin/sh
# Checks what a user gets from each file tools/release.sh made: SHA256SUMS
# (it verifies, and names every other file), the source tarball (its one top
# folder, and the README's two commands run in it), the .deb of each Debian
# architecture that tools/linux_targets.sh lists (contents, control fields,
# lintian, the unpacked binary's machine and hardening, static-pie and
# free of glibc where it is linked against musl, and its reports on the
# sample, on a table and an index past 4 GiB and on a name in the
# character sets of locale names that carry none, each the same as the
# tarball's amd64 glibc build gives, under qemu-<arch>-static for the other
# architectures), the static tarball of each (its one folder, the same
# binary), the RPMs (contents, the licence marked as one, rpmlint, the
# binary taken out with rpm2cpio run under its qemu) and both zips
# (contents, line ends, the exe's machine, DLLs, version resource and
# manifest).
#   package_test.sh SOURCE_DIR RELEASE_DIR [KEYS_DIR [UNSIGNED_DIR]]
# With KEYS_DIR, RELEASE_DIR is a release signed with the throwaway keys in
# it, and the test also checks what a user checks and what apt and dnf
# check: each signature is good, made at the commit's time, and fails with
# another key; apt takes the .deb of each architecture from the release as
# a repository, dnf the RPM of each machine, and both refuse a release
# with one byte changed; both hdrvue.exe carry an Authenticode signature
# that osslsigncode verifies against the certificate and not another; no
# secret of the keys is in the release; and tools/release.sh refuses, before
# it builds anything, a key made after the commit, a key it cannot sign
# with, and a wrong password. UNSIGNED_DIR, a release of the same commit
# made without keys, holds the same files but the signatures and the
# repositories, the same bytes but for the signatures.
#   package_test.sh --keys KEYS_DIR
# makes those throwaway keys in KEYS_DIR (new or empty): gnupg/, a GNUPGHOME
# with the release key, a primary key that certifies and a subkey that
# signs, both made long before any commit; codesign.p12, a self-signed
# code-signing certificate and its key, valid from long before any commit,
# and codesign.pem, the certificate alone; another key, made now, in
# other-gnupg/ and as other.gpg, and another certificate, other.pem; and
# env, the variables tools/release.sh reads, for `. KEYS_DIR/env`.
set -eu
fail() { echo "package: $*"; exit 1; }
if [ "${1:-}" = --keys ]; then
  [ $# -eq 2 ] || fail "usage: package_test.sh --keys KEYS_DIR"
  mkdir -p "$2"
  keys=$(cd "$2" && pwd)
  [ -z "$(ls -A "$keys")" ] || fail "$keys is not empty"
  mkdir -m 700 "$keys/gnupg" "$keys/other-gnupg" "$keys/ca"
  # 2000-01-01 00:00:00 UTC: the keys can sign at the time of any commit.
  long_ago=946684800
  newkey() {  # GNUPGHOME USER_ID [gpg options...]: prints the new key's fingerprint
    home=$1 uid=$2
    shift 2
    gpg --homedir "$home" --batch --passphrase '' "$@" --quick-gen-key "$uid" rsa3072 cert never 2>>"$keys/gpg.log"
    gpg --homedir "$home" --with-colons --list-keys "$uid" 2>>"$keys/gpg.log" | awk -F: '$1 == "fpr" { print $10; exit }'
  }
  release_key=$(newkey "$keys/gnupg" 'hdrvue test release <release@hdrvue.invalid>' --faked-system-time "$long_ago!")
  gpg --homedir "$keys/gnupg" --batch --passphrase '' --faked-system-time "$long_ago!" \
    --quick-add-key "$release_key" rsa3072 sign never 2>>"$keys/gpg.log"
  other_key=$(newkey "$keys/other-gnupg" 'another key <other@hdrvue.invalid>')
  gpg --homedir "$keys/other-gnupg" --batch --passphrase '' --quick-add-key "$other_key" rsa3072 sign never 2>>"$keys/gpg.log"
  gpg --homedir "$keys/other-gnupg" --export "$other_key" > "$keys/other.gpg"
  gpg --homedir "$keys/other-gnupg" --armor --export "$other_key" > "$keys/other.asc"

  # OpenSSL 3.0's req -x509 starts a certificate now; its ca command takes
  # any start date.
  cat > "$keys/ca/ca.cnf" <<CNF
[ca]
default_ca = throwaway
[throwaway]
database = $keys/ca/index.txt
serial = $keys/ca/serial
new_certs_dir = $keys/ca
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[req]
distinguished_name = name
prompt = no
[name]
CN = hdrvue test code signing
[code_signing]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
CNF
  : > "$keys/ca/index.txt"
  echo 01 > "$keys/ca/serial"
  openssl req -new -newkey rsa:3072 -nodes -keyout "$keys/ca/key.pem" -config "$keys/ca/ca.cnf" \
    -out "$keys/ca/request.pem" 2>>"$keys/openssl.log"
  openssl ca -batch -config "$keys/ca/ca.cnf" -selfsign -keyfile "$keys/ca/key.pem" -in "$keys/ca/request.pem" \
    -startdate 20000101000000Z -enddate 20991231235959Z -extensions code_signing -notext \
    -out "$keys/codesign.pem" 2>>"$keys/openssl.log"
  # A password with spaces and the shell's own characters, different on
  # every run, so that the test can look for it where it must not be.
  password="hdrvue test \$HOME \"\`; $(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
  printf '%s\n' "$password" | openssl pkcs12 -export -inkey "$keys/ca/key.pem" -in "$keys/codesign.pem" \
    -name 'hdrvue test code signing' -passout stdin -out "$keys/codesign.p12"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/ca/other-key.pem" -out "$keys/other.pem" -days 2 \
    -subj '/CN=another certificate' -addext extendedKeyUsage=codeSigning 2>>"$keys/openssl.log"
  rm -r "$keys/ca"
  {
    echo "GNUPGHOME='$keys/gnupg'"
    echo "HDRVUE_SIGNING_KEY=$release_key"
    echo "HDRVUE_CODESIGN_PKCS12='$keys/codesign.p12'"
    printf "HDRVUE_CODESIGN_PASSWORD='%s'\n" "$password"
    echo "export GNUPGHOME HDRVUE_SIGNING_KEY HDRVUE_CODESIGN_PKCS12 HDRVUE_CODESIGN_PASSWORD"
  } > "$keys/env"
  exit 0
fi
[ $# -ge 2 ] && [ $# -le 4 ] || fail "usage: package_test.sh SOURCE_DIR RELEASE_DIR [KEYS_DIR [UNSIGNED_DIR]]"
source=$(cd "$1" && pwd)
release=$(cd "$2" && pwd)
keys=
[ $# -lt 3 ] || keys=$(cd "$3" && pwd)
unsigned=
[ $# -lt 4 ] || unsigned=$(cd "$4" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(hdrvue VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
# The man page as the build makes it: the version in its footer.
sed "s/@PROJECT_VERSION@/$version/g" "$source/doc/hdrvue.1" > "$work/hdrvue.1"

# Exactly the release files, and their checksums.
"$source/tools/linux_targets.sh" > "$work/linux-targets"
{
  echo SHA256SUMS
  echo "hdrvue-${version}-win32.zip"
  echo "hdrvue-${version}-win64.zip"
  echo "hdrvue-${version}.tar.gz"
  while read -r arch _ _ _; do
    echo "hdrvue_${version}-1_$arch.deb"
    echo "hdrvue-${version}-linux-$arch.tar.gz"
  done < "$work/linux-targets"
  for machine in x86_64 aarch64 ppc64le s390x; do echo "hdrvue-${version}-1.$machine.rpm"; done
} | LC_ALL=C sort > "$work/unsigned-names"
[ "$(grep -c '\.deb$' "$work/unsigned-names")" -eq 10 ] || fail "not the ten Debian architectures: $(cat "$work/linux-targets")"
# What a signing key adds: the signature of SHA256SUMS, the public key for
# apt and for rpm, the apt repository's index and the dnf repository.
printf '%s\n' SHA256SUMS.asc hdrvue-archive-keyring.gpg hdrvue.asc Packages Packages.gz Release InRelease \
  Release.gpg hdrvue.repo repodata | LC_ALL=C sort > "$work/signing-names"
if [ -n "$keys" ]; then
  LC_ALL=C sort -m "$work/unsigned-names" "$work/signing-names" > "$work/names"
else
  cp "$work/unsigned-names" "$work/names"
fi
(cd "$release" && ls -A | LC_ALL=C sort) | diff "$work/names" - || fail "$release holds other files than these"
(cd "$release" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not verify"
grep -vx SHA256SUMS "$work/unsigned-names" > "$work/summed"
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
# Locales whose names carry no character set, made for glibc's program as
# glibc's list of supported ones has them (ja_JP is its alias of
# ja_JP.eucJP); a program linked against musl must write what glibc's
# writes without them. Where localedef cannot make them, neither runs.
locales=$work/locales
mkdir "$locales"
locale_names=
for locale in "de_DE ISO-8859-1 de_DE" "de_DE@euro ISO-8859-15 de_DE@euro" \
              "ru_RU ISO-8859-5 ru_RU" "ja_JP EUC-JP ja_JP.eucJP"; do
  set -- $locale
  localedef -i "$1" -f "$2" "$locales/$3" >/dev/null 2>&1 || { locale_names=; break; }
  locale_names="$locale_names $1"
done
[ -n "$locale_names" ] || echo "package: localedef made no locales: names without a character set are not checked"
missing="$work/Stra$(printf '\303\237')e.dbf"
reports() {  # [EMULATOR] BINARY
  for file in "$source/samples/orders.dbf" "$work/large.dbf" "$work/large.ntx"; do
    setsid -w "$@" "$file" </dev/null || echo "status $?"
  done
}
# "STRASSE.DBF was not found" with its sharp s in the character set of each
# of those names: for a glibc program under qemu the character sets of more
# than one byte a character need glibc's gconv modules of its architecture,
# which the machine may not have.
name_reports() {  # [EMULATOR] BINARY
  for locale_name in $locale_names; do
    echo "LANG=$locale_name:"
    { LC_ALL= LC_CTYPE= LANG=$locale_name LOCPATH=$locales setsid -w "$@" "$missing" </dev/null ||
        echo "status $?"; } | od -An -c
  done
}
reports "$built" > "$work/expected-reports"
grep -q "Index Expression : ORDERS->CUSTOMER" "$work/expected-reports" || fail "the tarball's build did not report the large index"
name_reports "$built" > "$work/expected-name-reports"
[ -z "$locale_names" ] || grep -q 'S   T   R   A 337   E' "$work/expected-name-reports" ||
  fail "the tarball's build did not write ISO-8859-1 for de_DE"
# The reports of a release binary (ARCH BINARY TOOLCHAIN_FILE QEMU) as the
# tarball's build makes them; those on the names where it is musl's.
same_reports() {
  set -- "$1" "$2" "$3" "$(if [ "$4" != - ]; then echo "qemu-$4-static"; fi)"
  reports $4 "$2" > "$work/reports"
  diff "$work/expected-reports" "$work/reports" || fail "the $1 binary $2 reports otherwise"
  case $3 in
    cmake/musl/*)
      name_reports $4 "$2" > "$work/reports"
      diff "$work/expected-name-reports" "$work/reports" ||
        fail "the $1 binary $2 writes names in other character sets than glibc's build"
      ;;
  esac
}
# Hardened as cmake/hardening.cmake builds it: static (no program
# interpreter) with the relocated data made read-only (GNU_RELRO); linked
# against musl (a toolchain file of cmake/musl/ builds it) static-pie with
# immediate binding and free of glibc, whose programs carry its ABI note
# (NT_GNU_ABI_TAG); glibc's, -static.
hardened() {  # ARCH BINARY TOOLCHAIN_FILE
  readelf -lW "$2" > "$work/segments"
  readelf -hdW "$2" > "$work/dynamic"
  grep -q ' INTERP ' "$work/segments" && fail "the $1 binary is not static: it names a program interpreter"
  grep -q ' GNU_RELRO ' "$work/segments" || fail "the $1 binary has no read-only relocated data (-z relro)"
  case $3 in
    cmake/musl/*)
      grep -q 'Type: *DYN' "$work/dynamic" || fail "the $1 binary is not static-pie: $(grep Type: "$work/dynamic")"
      grep -q 'FLAGS_1).*NOW.*PIE\|FLAGS_1).*PIE.*NOW' "$work/dynamic" || fail "the $1 binary is not bound at once (-z now)"
      if readelf -nW "$2" | grep -q NT_GNU_ABI_TAG; then fail "the $1 binary is linked against glibc, not musl"; fi
      ;;
    *) grep -q 'Type: *EXEC' "$work/dynamic" || fail "the $1 binary is not static: $(grep Type: "$work/dynamic")" ;;
  esac
}
while read -r arch _ qemu toolchain <&3; do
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
  hardened "$arch" "$root/usr/bin/hdrvue" "$toolchain"
  zcat "$root/usr/share/man/man1/hdrvue.1.gz" | cmp -s - "$work/hdrvue.1" || fail "the $arch man page"
  same_reports "$arch" "$root/usr/bin/hdrvue" "$toolchain" "$qemu"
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
# one; rpmlint finds nothing but what every static package gets, and an
# unsigned one, or one signed with a key the machine's rpm does not know;
# the binary rpm2cpio takes out is the .deb's and runs under its qemu.
if [ -n "$keys" ]; then rpmlint_allowed=unknown-key; else rpmlint_allowed=no-signature; fi
for pair in x86_64:amd64 aarch64:arm64 ppc64le:ppc64el s390x:s390x; do
  machine=${pair%%:*}
  arch=${pair#*:}
  name=hdrvue-${version}-1.$machine.rpm
  mkdir "$work/rpm-$arch"
  cp "$release/$name" "$work/rpm-$arch/"
  rpm=$work/rpm-$arch/$name
  [ "$(rpm -qp --nosignature --qf '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}' "$rpm")" = "hdrvue $version 1 $machine MIT" ] ||
    fail "$name: $(rpm -qp --nosignature --qf '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}' "$rpm")"
  rpm -qp --nosignature --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm" \
    > "$work/contents"
  cat > "$work/expected" <<LIST
-rwxr-xr-x root/root  /usr/bin/hdrvue
drwxr-xr-x root/root  /usr/share/licenses/hdrvue
-rw-r--r-- root/root l /usr/share/licenses/hdrvue/LICENSE
-rw-r--r-- root/root d /usr/share/man/man1/hdrvue.1.gz
LIST
  diff "$work/expected" "$work/contents" || fail "$name holds other files than these"
  [ "$(rpm -qp --nosignature --requires "$rpm" | grep -vc '^rpmlib(')" -eq 0 ] || fail "$name requires $(rpm -qp --nosignature --requires "$rpm")"
  (cd "$work/rpm-$arch" && rpmlint "$name" > rpmlint.out 2>&1) || true
  grep -E '^[^ ]+: E: ' "$work/rpm-$arch/rpmlint.out" | grep -vE ": E: (statically-linked-binary|$rpmlint_allowed)( |\$)" &&
    fail "rpmlint finds errors in $name"
  grep -q ' 0 specfiles checked' "$work/rpm-$arch/rpmlint.out" || fail "rpmlint did not check $name: $(tail -3 "$work/rpm-$arch/rpmlint.out")"
  (cd "$work/rpm-$arch" && rpm2cpio "$name" | cpio -idm --quiet)
  cmp -s "$work/rpm-$arch/usr/bin/hdrvue" "$work/root-$arch/usr/bin/hdrvue" || fail "the binary of $name is not the .deb's"
  zcat "$work/rpm-$arch/usr/share/man/man1/hdrvue.1.gz" | cmp -s - "$work/hdrvue.1" || fail "the man page of $name"
  cmp -s "$work/rpm-$arch/usr/share/licenses/hdrvue/LICENSE" "$source/LICENSE" || fail "the licence of $name"
  same_reports "$arch" "$work/rpm-$arch/usr/bin/hdrvue" \
    $(awk -v arch="$arch" '$1 == arch { print $4, $3 }' "$work/linux-targets")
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

# What follows checks a signed release (KEYS_DIR given).
[ -n "$keys" ] || exit 0
. "$keys/env"
release_key=$HDRVUE_SIGNING_KEY
password=$HDRVUE_CODESIGN_PASSWORD
other_key=$(gpg --homedir "$keys/other-gnupg" --with-colons --list-keys | awk -F: '$1 == "fpr" { print $10; exit }')
epoch=$(git -C "$source" log -1 --format=%ct) || fail "$source is not the git checkout the release was made from"
altered() {  # FILE [TEXT]: changes one bit of FILE, in the byte after TEXT or else in the middle
  python3 - "$@" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = len(data) // 2
if len(sys.argv) > 2:
    found = data.find(sys.argv[2].encode())
    if found < 0:
        sys.exit(f"{sys.argv[1]} holds no {sys.argv[2]}")
    at = found + len(sys.argv[2])
data[at] ^= 0x01
open(sys.argv[1], "wb").write(data)
PY
}

# The public key, once binary for apt and once armored: the release key
# alone, and no secret part of it. Nor does any file hold the certificate's
# private key or its password.
mkdir -m 700 "$work/gnupg"
gpg --homedir "$work/gnupg" --with-colons --show-keys "$release/hdrvue-archive-keyring.gpg" 2>/dev/null > "$work/shown"
[ "$(awk -F: '$1 == "pub"' "$work/shown" | wc -l)" -eq 1 ] || fail "hdrvue-archive-keyring.gpg holds other keys than one"
[ "$(awk -F: '$1 == "fpr" { print $10; exit }' "$work/shown")" = "$release_key" ] ||
  fail "hdrvue-archive-keyring.gpg holds another key than $release_key"
gpg --homedir "$work/gnupg" --dearmor < "$release/hdrvue.asc" | cmp -s - "$release/hdrvue-archive-keyring.gpg" ||
  fail "hdrvue.asc is not hdrvue-archive-keyring.gpg armored"
for file in hdrvue-archive-keyring.gpg hdrvue.asc; do
  gpg --homedir "$work/gnupg" --list-packets "$release/$file" 2>/dev/null | grep -qi 'secret' && fail "$file holds a secret key"
done
printf '%s\n' "$password" | openssl pkcs12 -in "$HDRVUE_CODESIGN_PKCS12" -passin stdin -nocerts -nodes 2>/dev/null |
  openssl pkey -outform DER > "$work/codesign-key.der"
python3 - "$release" "$password" "$HDRVUE_CODESIGN_PKCS12" "$work/codesign-key.der" <<'PY' || fail "a release file holds a secret"
import os, sys
release, password = sys.argv[1:3]
secrets = {"the password": password.encode(), "the PKCS#12 file": open(sys.argv[3], "rb").read(),
           "the certificate's private key": open(sys.argv[4], "rb").read(), "a PEM private key": b"PRIVATE KEY-----"}
for folder, _, files in os.walk(release):
    for name in files:
        data = open(os.path.join(folder, name), "rb").read()
        for what, secret in secrets.items():
            if len(secret) > 10 and secret in data:
                sys.exit(f"{name} holds {what}")
PY
echo "keys: ok (hdrvue-archive-keyring.gpg, hdrvue.asc, no secrets)"

# Each OpenPGP signature: good with the release's key, made at the
# commit's time, and bad with another key, or with one byte changed of
# what it signs (the byte after the text named). InRelease signs its own
# text.
verified() {  # KEYRING SIGNATURE [FILE]
  gpgv --homedir "$work/gnupg" --status-fd 1 --keyring "$@" 2>/dev/null
}
while read -r signature signed after <&3; do
  [ "$signed" != - ] || signed=
  verified "$release/hdrvue-archive-keyring.gpg" "$release/$signature" ${signed:+"$release/$signed"} > "$work/status" ||
    fail "$signature does not verify with the release's key"
  [ "$(awk '$2 == "VALIDSIG" { print $5, $NF }' "$work/status")" = "$epoch $release_key" ] ||
    fail "$signature is not $release_key's signature made at the commit's time ($epoch): $(grep VALIDSIG "$work/status")"
  verified "$keys/other.gpg" "$release/$signature" ${signed:+"$release/$signed"} >/dev/null &&
    fail "$signature verifies with another key"
  cp "$release/${signed:-$signature}" "$work/changed"
  altered "$work/changed" "$after"
  if [ -n "$signed" ]; then
    verified "$release/hdrvue-archive-keyring.gpg" "$release/$signature" "$work/changed" >/dev/null &&
      fail "$signature verifies $signed with a byte changed"
  else
    verified "$release/hdrvue-archive-keyring.gpg" "$work/changed" >/dev/null && fail "$signature verifies with a byte changed"
  fi
  echo "signature: ok ($signature)"
done 3<<LIST
SHA256SUMS.asc SHA256SUMS hdrvue
Release.gpg Release Date:
InRelease - Date:
repodata/repomd.xml.asc repodata/repomd.xml <revision>
LIST

# Each RPM: its signature is good with the release's key imported into an
# rpm database of its own, made at the commit's time, and not good with
# another key.
commit_date=$(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
for key in release other; do
  if [ $key = release ]; then armored=$release/hdrvue.asc; else armored=$keys/other.asc; fi
  rpmkeys --root "$work/rpmdb-$key" --import "$armored" || fail "rpmkeys does not import the $key key"
done
for machine in x86_64 aarch64 ppc64le s390x; do
  rpm=$release/hdrvue-${version}-1.$machine.rpm
  rpmkeys --root "$work/rpmdb-release" --checksig "$rpm" > "$work/checksig" 2>&1 &&
    [ "$(cat "$work/checksig")" = "$rpm: digests signatures OK" ] || fail "rpmkeys --checksig: $(cat "$work/checksig")"
  rpmkeys --root "$work/rpmdb-other" --checksig "$rpm" >/dev/null 2>&1 && fail "${rpm##*/} verifies with another key"
  signature=$(TZ=UTC LC_ALL=C rpm -qp --nosignature --qf '%|RSAHEADER?{%{RSAHEADER:pgpsig}}:{%{DSAHEADER:pgpsig}}|' "$rpm")
  case $signature in
    *", $commit_date, Key ID "*) ;;
    *) fail "${rpm##*/} is not signed at the commit's time ($commit_date): $signature" ;;
  esac
  echo "rpm signature: ok (${rpm##*/})"
done

# Both exes: an Authenticode signature (SHA-256, made at the commit's time)
# that osslsigncode verifies with the certificate, and not with another
# certificate, nor with one byte of the program changed.
signing_time="Signing time: $(date -u -d "@$epoch" '+%b %e %H:%M:%S %Y') GMT"
for width in win64 win32; do
  exe=$work/$width.exe
  osslsigncode verify -in "$exe" -CAfile "$keys/codesign.pem" > "$work/verify" 2>&1 ||
    { cat "$work/verify"; fail "the $width hdrvue.exe does not verify with the certificate"; }
  grep -q '^Signature verification: ok$' "$work/verify" || fail "the $width hdrvue.exe: $(tail -3 "$work/verify")"
  grep -q "^Message digest algorithm  : SHA256" "$work/verify" || fail "the $width hdrvue.exe is not signed with SHA-256"
  grep -qF "$signing_time" "$work/verify" || fail "the $width hdrvue.exe is not signed at the commit's time: $(grep 'Signing time' "$work/verify")"
  osslsigncode verify -in "$exe" -CAfile "$keys/other.pem" >/dev/null 2>&1 &&
    fail "the $width hdrvue.exe verifies with another certificate"
  cp "$exe" "$work/changed.exe"
  altered "$work/changed.exe"
  osslsigncode verify -in "$work/changed.exe" -CAfile "$keys/codesign.pem" >/dev/null 2>&1 &&
    fail "the $width hdrvue.exe verifies with a byte changed"
  echo "exe signature: ok ($width)"
done

# apt, on a root of its own with none of the machine's configuration,
# sources or keys: the release as its one source, in the sources line the
# README gives, checked with the keyring given.
apt_download() {  # ARCH REPOSITORY KEYRING: apt-get update and download hdrvue:ARCH as a machine of ARCH does
  apt=$work/apt
  rm -rf "$apt"
  mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/none" "$apt/download"
  cat > "$apt/apt.conf" <<CONF
Dir::State "$apt/state";
Dir::State::status "/dev/null";
Dir::Cache "$apt/cache";
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$apt/none";
Dir::Etc::sourcelist "$apt/sources.list";
Dir::Etc::sourceparts "$apt/none";
Dir::Etc::preferences "/dev/null";
Dir::Etc::preferencesparts "$apt/none";
Dir::Etc::trusted "/dev/null";
Dir::Etc::trustedparts "$apt/none";
Debug::NoLocking "true";
APT::Architecture "$1";
APT::Architectures { "$1"; };
APT::Sandbox::User "root";
CONF
  echo "deb [signed-by=$3] file:$2/ ./" > "$apt/sources.list"
  APT_CONFIG=$apt/apt.conf apt-get update > "$apt/log" 2>&1 &&
    (cd "$apt/download" && APT_CONFIG=$apt/apt.conf apt-get download "hdrvue:$1") >> "$apt/log" 2>&1
}
while read -r arch _ _ <&3; do
  deb=hdrvue_${version}-1_$arch.deb
  apt_download "$arch" "$release" "$release/hdrvue-archive-keyring.gpg" ||
    { cat "$work/apt/log"; fail "apt does not take the $arch .deb from the release"; }
  grep -E '^(W|E):' "$work/apt/log" && fail "apt warns about the release as a repository for $arch"
  [ "$(ls "$work/apt/download")" = "$deb" ] && cmp -s "$work/apt/download/$deb" "$release/$deb" ||
    fail "apt downloads other files than $deb: $(ls "$work/apt/download")"
  echo "apt: ok ($arch)"
done 3< "$work/linux-targets"
# The repository with one byte changed, in what apt reads or with another
# key, and what apt says when it refuses.
while read -r change file words <&3; do
  rm -rf "$work/changed"
  mkdir "$work/changed"
  (cd "$release" && cp Packages Packages.gz Release InRelease Release.gpg "hdrvue_${version}-1_amd64.deb" "$work/changed/")
  keyring=$release/hdrvue-archive-keyring.gpg
  case $change in
    alter) altered "$work/changed/$file" ;;
    alter-text) altered "$work/changed/$file" Date: ;;
    alone) rm "$work/changed/InRelease" ;;
    alone-alter-text) rm "$work/changed/InRelease"; altered "$work/changed/$file" Date: ;;
    key) keyring=$keys/other.gpg ;;
  esac
  if [ "$words" = - ]; then
    apt_download amd64 "$work/changed" "$keyring" || { cat "$work/apt/log"; fail "apt refuses the release ($change $file)"; }
  else
    apt_download amd64 "$work/changed" "$keyring" && fail "apt takes the release ($change $file)"
    grep -q "$words" "$work/apt/log" || { cat "$work/apt/log"; fail "apt refuses the release ($change $file) for another reason"; }
  fi
done 3<<LIST
alter hdrvue_${version}-1_amd64.deb Hash Sum mismatch
alter Packages.gz Hash Sum mismatch
alter Packages Hash Sum mismatch
alter-text InRelease BADSIG
alone InRelease -
alone-alter-text Release BADSIG
key - NO_PUBKEY
LIST
echo "apt: ok (refuses a changed .deb, Packages, InRelease and Release, and another key)"

# dnf, into an empty root, with the release's hdrvue.repo as shipped (the
# site put in) as its one repository: gpgcheck and repo_gpgcheck on.
cmp -s "$release/hdrvue.repo" "$source/packaging/hdrvue.repo" || fail "hdrvue.repo is not packaging/hdrvue.repo"
dnf_install() {  # MACHINE REPOSITORY [KEY]: dnf installs hdrvue as on a machine of MACHINE
  dnf=$work/dnf
  rm -rf "$dnf"
  mkdir -p "$dnf/repos" "$dnf/root" "$dnf/cache"
  printf '[main]\n' > "$dnf/dnf.conf"
  sed "s|https://SITE/PATH/|file://$2/|" "$release/hdrvue.repo" > "$dnf/repos/hdrvue.repo"
  [ $# -lt 3 ] || sed -i "s|^gpgkey=.*|gpgkey=file://$3|" "$dnf/repos/hdrvue.repo"
  dnf -y --config="$dnf/dnf.conf" --installroot="$dnf/root" --setopt=reposdir="$dnf/repos" \
    --setopt=cachedir="$dnf/cache" --noplugins --releasever=40 --forcearch="$1" install hdrvue > "$dnf/log" 2>&1
}
for pair in x86_64:amd64 aarch64:arm64 ppc64le:ppc64el s390x:s390x; do
  machine=${pair%%:*}
  arch=${pair#*:}
  dnf_install "$machine" "$release" || { cat "$work/dnf/log"; fail "dnf does not install the $machine RPM from the release"; }
  cmp -s "$work/dnf/root/usr/bin/hdrvue" "$work/rpm-$arch/usr/bin/hdrvue" ||
    fail "dnf installs another program than the $machine RPM's"
  echo "dnf: ok ($machine)"
done
# The repository with one byte changed, or another key, or an RPM without
# its signature in an index signed anew, and what dnf says when it refuses.
rpm=hdrvue-${version}-1.x86_64.rpm
while read -r change file words <&3; do
  rm -rf "$work/changed"
  mkdir "$work/changed"
  cp -R "$release/repodata" "$release/hdrvue.asc" "$release/$rpm" "$work/changed/"
  key=$release/hdrvue.asc
  case $change in
    alter) altered "$work/changed/$file" ;;
    alter-text) altered "$work/changed/$file" '<revision>' ;;
    key) key=$keys/other.asc ;;
    unsigned)
      rpmsign --delsign "$work/changed/$rpm" >/dev/null
      touch -d "@$epoch" "$work/changed/$rpm"
      rm -r "$work/changed/repodata"
      createrepo_c --quiet --no-database "$work/changed"
      gpg --batch --armor --detach-sign --local-user "$release_key" "$work/changed/repodata/repomd.xml" 2>/dev/null
      ;;
  esac
  dnf_install x86_64 "$work/changed" "$key" && fail "dnf installs from the release ($change $file)"
  grep -q "$words" "$work/dnf/log" || { cat "$work/dnf/log"; fail "dnf refuses the release ($change $file) for another reason"; }
done 3<<LIST
alter $rpm incorrect checksum
alter repodata/primary.xml.gz Cannot download
alter-text repodata/repomd.xml Bad GPG signature
key - Bad GPG signature
unsigned $rpm is not signed
LIST
echo "dnf: ok (refuses a changed RPM, primary.xml.gz and repomd.xml, another key, and an RPM not signed)"

# tools/release.sh refuses, before it builds anything, keys it cannot sign
# with at the commit's time, and says why without the password.
other_made=$(gpg --homedir "$keys/other-gnupg" --with-colons --list-keys | awk -F: '$1 == "pub" { print $6; exit }')
[ "$other_made" -gt "$epoch" ] || fail "the other key in $keys is older than the commit: make the keys anew (--keys)"
mkdir -m 700 "$work/public-only"
gpg --homedir "$work/public-only" --batch --import "$release/hdrvue.asc" 2>/dev/null
while IFS='|' read -r words first second <&3; do
  rm -rf "$work/refused"
  env "$first" ${second:+"$second"} "$source/tools/release.sh" "$work/refused" > "$work/refused.out" 2> "$work/refused.err" &&
    fail "tools/release.sh signs with $first $second"
  grep -q "$words" "$work/refused.err" || { cat "$work/refused.err"; fail "tools/release.sh refuses $first $second for another reason"; }
  grep -F "$password" "$work/refused.err" "$work/refused.out" && fail "tools/release.sh prints the password"
  [ -z "$(ls -A "$work/refused")" ] || fail "tools/release.sh wrote into OUTDIR though it refused $first $second"
  echo "refused: ok ($words)"
done 3<<LIST
was made on|GNUPGHOME=$keys/other-gnupg|HDRVUE_SIGNING_KEY=$other_key
holds no secret key|GNUPGHOME=$keys/other-gnupg
holds no secret key|GNUPGHOME=$work/public-only
holds no secret key|HDRVUE_SIGNING_KEY=0123456789ABCDEF0123456789ABCDEF01234567
is not the fingerprint of a key|HDRVUE_SIGNING_KEY=release@hdrvue.invalid
does not open with HDRVUE_CODESIGN_PASSWORD|HDRVUE_CODESIGN_PASSWORD=wrong$password
LIST

# The release made without keys: the same files but what signing adds, the
# same bytes but for the signatures. An RPM differs only in its signature
# header (the same header and payload digests, and none signed); a zip only
# in hdrvue.exe, which without its signature is the unsigned one; and
# SHA256SUMS only in their lines.
[ -n "$unsigned" ] || exit 0
(cd "$unsigned" && ls -A | LC_ALL=C sort) | diff "$work/unsigned-names" - ||
  fail "the release made without keys holds other files than these"
digests='%{SHA256HEADER} %{PAYLOADDIGEST} %|RSAHEADER?{signed}:{%|DSAHEADER?{signed}:{unsigned}|}|\n'
while read -r name <&3; do
  case $name in
    *.rpm)
      rpm -qp --nosignature --qf "$digests" "$release/$name" "$unsigned/$name" > "$work/digests"
      [ "$(sed -n 1p "$work/digests" | sed 's/ signed$/ unsigned/')" = "$(sed -n 2p "$work/digests")" ] &&
        grep -q ' unsigned$' "$work/digests" || fail "$name: signed and unsigned differ otherwise: $(cat "$work/digests")"
      ;;
    *.zip)
      mkdir -p "$work/unsigned-zip"
      python3 - "$release/$name" "$unsigned/$name" "$work/unsigned-zip" <<'PY' || fail "$name: signed and unsigned differ otherwise"
import sys, zipfile
signed, unsigned = (zipfile.ZipFile(path) for path in sys.argv[1:3])
if [(i.filename, i.date_time, i.external_attr) for i in signed.infolist()] != \
        [(i.filename, i.date_time, i.external_attr) for i in unsigned.infolist()]:
    sys.exit("other entries")
for name in signed.namelist():
    if name.endswith("/hdrvue.exe"):
        open(sys.argv[3] + "/signed.exe", "wb").write(signed.read(name))
        open(sys.argv[3] + "/unsigned.exe", "wb").write(unsigned.read(name))
    elif signed.read(name) != unsigned.read(name):
        sys.exit(f"{name} differs")
PY
      # Signing pads the program to a multiple of 8 bytes before the
      # signature, and sets its PE checksum.
      rm -f "$work/unsigned-zip/removed.exe"
      osslsigncode remove-signature -in "$work/unsigned-zip/signed.exe" -out "$work/unsigned-zip/removed.exe" >/dev/null ||
        fail "$name: osslsigncode cannot take the signature off hdrvue.exe"
      python3 - "$work/unsigned-zip/removed.exe" "$work/unsigned-zip/unsigned.exe" <<'PY' ||
import struct, sys
removed, unsigned = (bytearray(open(path, "rb").read()) for path in sys.argv[1:3])
for program in removed, unsigned:
    checksum = struct.unpack_from("<I", program, 0x3C)[0] + 24 + 64
    program[checksum:checksum + 4] = bytes(4)
padding = len(removed) - len(unsigned)
if not 0 <= padding < 8 or removed != unsigned + bytes(padding):
    sys.exit(1)
PY
        fail "$name: hdrvue.exe without its signature is not the unsigned one"
      ;;
    SHA256SUMS)
      grep -vE '\.(rpm|zip)$' "$release/$name" > "$work/sums-signed"
      grep -vE '\.(rpm|zip)$' "$unsigned/$name" | cmp -s "$work/sums-signed" - || fail "SHA256SUMS differ in more than the RPMs and zips"
      ;;
    *) cmp -s "$release/$name" "$unsigned/$name" || fail "$name: signed and unsigned differ" ;;
  esac
done 3< "$work/unsigned-names"
echo "unsigned: ok (the same files, but for the signatures)"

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
# Given keys, it signs what it makes, every signature dated at the commit's
# time as the files are, so that it too is the same on every run:
#   HDRVUE_SIGNING_KEY=FINGERPRINT   an OpenPGP key in gpg's keyring
#                                    (GNUPGHOME) signs each RPM, and OUTDIR
#                                    also holds SHA256SUMS.asc, the public
#                                    key as hdrvue-archive-keyring.gpg and
#                                    hdrvue.asc, an apt repository (Packages,
#                                    Packages.gz, Release, InRelease,
#                                    Release.gpg), a dnf one (repodata/) and
#                                    hdrvue.repo for /etc/yum.repos.d
#   HDRVUE_CODESIGN_PKCS12=FILE      a PKCS#12 file whose certificate signs
#   HDRVUE_CODESIGN_PASSWORD=...     both hdrvue.exe (Authenticode, SHA-256)
# Without them nothing is signed and no repository is made.
# Everything is built from `git archive HEAD` in a temporary folder: what is
# not committed is not released, and the checkout is not written to. It runs
# on an amd64 Debian machine, whose own compiler makes the amd64 build.
# Needs cmake, g++, the cross compilers g++-aarch64-linux-gnu,
# g++-arm-linux-gnueabi, g++-arm-linux-gnueabihf, g++-i686-linux-gnu,
# g++-mips64el-linux-gnuabi64, g++-mipsel-linux-gnu,
# g++-powerpc64le-linux-gnu, g++-riscv64-linux-gnu and g++-s390x-linux-gnu,
# g++-mingw-w64-x86-64 and -i686, musl-dev, dpkg-dev, rpm, git and python3;
# to sign, gnupg, apt-utils and createrepo-c, and openssl and osslsigncode.
# The musl-dev of the other architectures comes from the machine's apt
# sources (tools/musl_dev.sh), into the folder HDRVUE_MUSL_DEV names, which
# keeps it for the next run, or else into the temporary folder.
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

# The keys, checked before anything is built. Every signature is dated at
# the commit's time, which a key made after the commit cannot sign at.
# The certificate's password reaches each program that needs it through a
# pipe (codesign_password), never on a command line, in a file or a trace.
signing_key=$(printf '%s' "${HDRVUE_SIGNING_KEY:-}" | tr -d ' ' | tr a-f A-F)
codesign_p12=${HDRVUE_CODESIGN_PKCS12:-}
commit_time=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')
gpg_sign() {  # gpg options and files: signs as the release key
  gpg --batch --yes --faked-system-time "$SOURCE_DATE_EPOCH!" --digest-algo SHA512 \
    --no-emit-version --no-comments --local-user "$signer" "$@" 2>>"$work/gpg.log" ||
    { cat "$work/gpg.log" >&2; echo "release: gpg cannot sign with $signing_key (HDRVUE_SIGNING_KEY)" >&2; return 1; }
}
codesign_password() { printenv HDRVUE_CODESIGN_PASSWORD; }
pkcs12() {  # openssl pkcs12 options: reads the certificate's file
  codesign_password | openssl pkcs12 $pkcs12_legacy -in "$codesign_p12" -passin stdin "$@"
}
if [ -n "$signing_key" ]; then
  for tool in gpg rpmsign apt-ftparchive createrepo_c; do
    command -v $tool >/dev/null ||
      { echo "release: signing needs gpg, rpmsign (rpm), apt-ftparchive (apt-utils) and createrepo_c; there is no $tool" >&2; exit 1; }
  done
  printf '%s\n' "$signing_key" | grep -Eqx '[0-9A-F]{40}([0-9A-F]{24})?' ||
    { echo "release: HDRVUE_SIGNING_KEY is not the fingerprint of a key (40 hexadecimal digits): $HDRVUE_SIGNING_KEY" >&2; exit 1; }
  gpg --batch --with-colons --fixed-list-mode --list-secret-keys -- "$signing_key" >"$work/secret-keys" 2>"$work/gpg.log" ||
    { echo "release: gpg's keyring (${GNUPGHOME:-$HOME/.gnupg}) holds no secret key $signing_key (HDRVUE_SIGNING_KEY)" >&2; exit 1; }
  # The key and those of its subkeys that can sign (or only the subkey
  # named): the fingerprint, when it was made, and 1 if its secret part is
  # here (not "#", kept elsewhere) and it is neither revoked nor expired.
  primary=$(awk -F: '$1 == "fpr" { print $10; exit }' "$work/secret-keys")
  awk -F: -v primary="$primary" -v named="$signing_key" '
    $1 == "sec" || $1 == "ssb" { key = 1; made = $6; usable = $15 != "#" && $2 !~ /^[deinr]$/; signs = $12 ~ /s/; next }
    $1 == "fpr" && key { if (signs && (named == primary || $10 == named)) print $10, made, usable; key = 0 }
  ' "$work/secret-keys" >"$work/signing-keys"
  awk '$3 == 1' "$work/signing-keys" >"$work/usable-keys"
  [ -s "$work/usable-keys" ] ||
    { echo "release: the key $signing_key cannot sign here: it has no signing key whose secret part is in this keyring and that is neither revoked nor expired" >&2; exit 1; }
  if ! awk -v commit="$SOURCE_DATE_EPOCH" '$2 <= commit { found = 1 } END { exit !found }' "$work/usable-keys"; then
    made=$(sort -k2n "$work/usable-keys" | awk '{ print $2; exit }')
    echo "release: the signing key $signing_key was made on $(date -u -d "@$made" '+%Y-%m-%d %H:%M:%S UTC'), after the commit ($commit_time)." >&2
    echo "release: every signature is dated at the commit's time, so that two runs give the same bytes, and a key cannot sign before it was made: sign with a key older than the commit, or release a commit made after the key." >&2
    exit 1
  fi
  # Named by the primary key, gpg signs with the newest of its subkeys that
  # can sign at the commit's time; a subkey named signs itself.
  signer=$signing_key
  [ "$primary" = "$signing_key" ] || signer="$signing_key!"
  printf 'hdrvue\n' | gpg_sign --detach-sign >/dev/null || exit 1
fi
if [ -n "$codesign_p12" ]; then
  for tool in openssl osslsigncode; do
    command -v $tool >/dev/null || { echo "release: signing the exes needs openssl and osslsigncode; there is no $tool" >&2; exit 1; }
  done
  [ -f "$codesign_p12" ] && [ -r "$codesign_p12" ] ||
    { echo "release: HDRVUE_CODESIGN_PKCS12 names no file that can be read: $codesign_p12" >&2; exit 1; }
  [ -n "${HDRVUE_CODESIGN_PASSWORD+set}" ] ||
    { echo "release: HDRVUE_CODESIGN_PKCS12 is given without HDRVUE_CODESIGN_PASSWORD, its password" >&2; exit 1; }
  # OpenSSL 3 takes the older files' ciphers (RC2, 3DES) only when told.
  pkcs12_legacy=
  pkcs12 -info -noout 2>"$work/pkcs12-info" ||
    { pkcs12_legacy=-legacy && pkcs12 -info -noout 2>"$work/pkcs12-info"; } ||
    { echo "release: $codesign_p12 does not open with HDRVUE_CODESIGN_PASSWORD: $(tail -1 "$work/pkcs12-info")" >&2; exit 1; }
  grep -Eq '^(Shrouded )?Keybag' "$work/pkcs12-info" && grep -q '^Certificate bag' "$work/pkcs12-info" ||
    { echo "release: $codesign_p12 does not hold both a private key and a certificate" >&2; exit 1; }
  pkcs12 -nokeys -clcerts 2>/dev/null | openssl x509 -noout -checkend 0 >/dev/null 2>&1 ||
    { echo "release: the certificate in $codesign_p12 has expired" >&2; exit 1; }
fi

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

# With the certificate, each hdrvue.exe is signed (Authenticode, SHA-256,
# dated at the commit's time) as its zip holds it, and put back: CPack
# strips the program on its way into the zip, which would break a
# signature made in the build folder.
if [ -n "$codesign_p12" ]; then
  for width in win64 win32; do
    exe=$top-$width/hdrvue.exe
    python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
      "$work/$width/$top-$width.zip" "$exe" >"$work/$width/unsigned.exe"
    codesign_password | osslsigncode sign -pkcs12 "$codesign_p12" -readpass /dev/stdin -h sha256 \
      -time "$SOURCE_DATE_EPOCH" -n hdrvue -in "$work/$width/unsigned.exe" -out "$work/$width/signed.exe" \
      >>"$work/$width.log" 2>&1 ||
      { cat "$work/$width.log" >&2; echo "release: signing the $width hdrvue.exe failed" >&2; exit 1; }
    python3 "$tools/release_archives.py" zip "$work/$width/$top-$width.zip" "$work/$width/signed.zip" \
      "$exe=$work/$width/signed.exe"
    mv "$work/$width/signed.zip" "$work/$width/$top-$width.zip"
  done
fi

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
# With the signing key, each RPM carries a signature of its header, which
# holds the digest of its contents: rpm -K, and dnf's gpgcheck.
if [ -n "$signing_key" ]; then
  for rpm in $rpms; do
    rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $signer" \
      --define "_gpg_sign_cmd_extra_args --batch --faked-system-time $SOURCE_DATE_EPOCH!" "$out/$rpm" \
      >>"$work/gpg.log" 2>&1 || { cat "$work/gpg.log" >&2; echo "release: signing $rpm failed" >&2; exit 1; }
  done
fi

# The source tarball: one top folder, sorted, owned by root, modes from the
# umask above, every time the commit's.
tar -C "$work" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --mode=go-w -cf - "$top" | gzip -9n > "$out/$top.tar.gz"

cd "$out"
sha256sum $debs $rpms $tarballs "$top-win64.zip" "$top-win32.zip" "$top.tar.gz" > SHA256SUMS

# With the signing key: SHA256SUMS signed, the public key for apt (binary)
# and for rpm and dnf (armored), and OUTDIR made a repository for both,
# each index signed. apt reads the flat layout, `deb [signed-by=...] URL ./`,
# and takes the .deb of its own architecture; dnf reads repodata/, whose
# index names each package file's time, set to the commit's here.
if [ -n "$signing_key" ]; then
  gpg_sign --armor --detach-sign --output SHA256SUMS.asc SHA256SUMS
  gpg --batch --export --export-options export-minimal "$signing_key" > hdrvue-archive-keyring.gpg
  gpg --batch --armor --export --export-options export-minimal "$signing_key" > hdrvue.asc
  apt-ftparchive packages . > Packages 2>>"$work/apt.log" &&
    gzip -9n < Packages > Packages.gz &&
    apt-ftparchive -o APT::FTPArchive::Release::Origin=hdrvue -o APT::FTPArchive::Release::Label=hdrvue \
      -o "APT::FTPArchive::Release::Architectures=$(echo $arches)" \
      -o "APT::FTPArchive::Release::Description=hdrvue $version" \
      -o "APT::FTPArchive::Release::Date=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S UTC')" \
      release . > "$work/Release" 2>>"$work/apt.log" ||
    { cat "$work/apt.log" >&2; echo "release: apt-ftparchive failed" >&2; exit 1; }
  mv "$work/Release" Release
  gpg_sign --clearsign --output InRelease Release
  gpg_sign --armor --detach-sign --output Release.gpg Release
  touch -d "@$SOURCE_DATE_EPOCH" $rpms
  createrepo_c --quiet --revision "$SOURCE_DATE_EPOCH" --set-timestamp-to-revision --no-database \
    --simple-md-filenames --general-compress-type=gz . >>"$work/createrepo.log" 2>&1 ||
    { cat "$work/createrepo.log" >&2; echo "release: createrepo_c failed" >&2; exit 1; }
  gpg_sign --armor --detach-sign --output repodata/repomd.xml.asc repodata/repomd.xml
  cp "$source/packaging/hdrvue.repo" .
  touch -d "@$SOURCE_DATE_EPOCH" repodata/*
fi
if [ -z "$signing_key$codesign_p12" ]; then
  echo "release: nothing was signed (neither HDRVUE_SIGNING_KEY nor HDRVUE_CODESIGN_PKCS12 is set), and no apt or dnf repository was made" >&2
elif [ -z "$signing_key" ]; then
  echo "release: both hdrvue.exe are signed; SHA256SUMS and the RPMs are not (HDRVUE_SIGNING_KEY is not set), and no apt or dnf repository was made" >&2
elif [ -z "$codesign_p12" ]; then
  echo "release: SHA256SUMS, the RPMs and the apt and dnf repositories are signed with $signing_key; the hdrvue.exe are not (HDRVUE_CODESIGN_PKCS12 is not set)" >&2
else
  echo "release: SHA256SUMS, the RPMs and the apt and dnf repositories are signed with $signing_key, both hdrvue.exe with the certificate in $codesign_p12" >&2
fi
touch -d "@$SOURCE_DATE_EPOCH" ./*
cat SHA256SUMS

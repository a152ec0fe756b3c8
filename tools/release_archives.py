#!/usr/bin/env python3
"""Rewrites what CPack makes into archives that are the same on every run.

    release_archives.py deb IN.deb OUT.deb
        Installed-Size counted from the package's contents as dpkg-gencontrol
        counts it, in place of CPack's sum over the build file system. Only
        control.tar.gz is made anew; the ar headers, debian-binary and
        data.tar stay as CPack wrote them.
    release_archives.py zip IN.zip OUT.zip [NAME=FILE ...]
        Entries sorted by name, each dated SOURCE_DATE_EPOCH (UTC), made on
        Unix with mode 755 (folders, .exe) or 644, no extra fields. Each
        entry NAME given holds FILE's bytes in place of its own (a signed
        program).
    release_archives.py tar FOLDER OUT.tar.gz
        FOLDER and everything in it, under FOLDER's own name: entries sorted
        by name, each dated SOURCE_DATE_EPOCH and owned by root (0/0), mode
        755 for folders and executable files, 644 for the others; gzip
        with no name or time in its header.
"""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile

AR_MAGIC = b"!<arch>\n"


def read_ar(data):
    """The members of an ar archive as (header, body) pairs."""
    if not data.startswith(AR_MAGIC):
        sys.exit("not an ar archive")
    members = []
    at = len(AR_MAGIC)
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58].decode().strip())
        body = data[at + 60:at + 60 + size]
        members.append((header, body))
        at += 60 + size + (size % 2)
    return members


def write_ar(members):
    parts = [AR_MAGIC]
    for header, body in members:
        parts.append(header[:48] + str(len(body)).encode().ljust(10) + header[58:60])
        parts.append(body)
        if len(body) % 2:
            parts.append(b"\n")
    return b"".join(parts)


def installed_size(data_tar):
    """KiB as dpkg-gencontrol counts them over the package's tree: each file
    and symbolic link rounded up to whole KiB, hard links once, 1 for every
    other entry, the folders and the tree's root among them."""
    total = 0
    with tarfile.open(fileobj=io.BytesIO(data_tar), mode="r:*") as archive:
        if not any(name in (".", "./") for name in archive.getnames()):
            total += 1
        for entry in archive:
            if entry.isreg():
                total += -(-entry.size // 1024)
            elif entry.issym():
                total += -(-len(entry.linkname) // 1024)
            elif not entry.islnk():
                total += 1
    return total


def gzipped(data):
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as z:
        z.write(data)
    return out.getvalue()


def fix_deb(source, target):
    members = read_ar(open(source, "rb").read())
    names = [header[:16].decode().strip().rstrip("/") for header, _ in members]
    data = members[next(i for i, n in enumerate(names) if n.startswith("data.tar"))][1]
    control_index = names.index("control.tar.gz")
    size = installed_size(data)

    old = tarfile.open(fileobj=io.BytesIO(members[control_index][1]), mode="r:gz")
    new_tar = io.BytesIO()
    with tarfile.open(fileobj=new_tar, mode="w", format=tarfile.GNU_FORMAT) as new:
        for entry in old:
            body = old.extractfile(entry).read() if entry.isreg() else None
            if entry.name in ("control", "./control"):
                lines = body.decode().splitlines(keepends=True)
                lines = [f"Installed-Size: {size}\n" if line.startswith("Installed-Size:") else line
                         for line in lines]
                body = "".join(lines).encode()
                entry.size = len(body)
            new.addfile(entry, io.BytesIO(body) if body is not None else None)
    header = members[control_index][0]
    members[control_index] = (header, gzipped(new_tar.getvalue()))
    with open(target, "wb") as out:
        out.write(write_ar(members))


def fix_zip(source, target, *replacements):
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
    bodies = {}
    for replacement in replacements:
        name, _, path = replacement.partition("=")
        with open(path, "rb") as body:
            bodies[name] = body.read()
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w") as new:
        missing = set(bodies) - set(old.namelist())
        if missing:
            sys.exit(f"release_archives.py: {source} holds no {', '.join(sorted(missing))}")
        for name in sorted(old.namelist()):
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3
            folder = name.endswith("/")
            if folder:
                entry.external_attr = (0o40755 << 16) | 0x10
                new.writestr(entry, b"")
                continue
            mode = 0o755 if name.lower().endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            new.writestr(entry, bodies[name] if name in bodies else old.read(name), compresslevel=9)


def make_tar(folder, target):
    stamp = int(os.environ["SOURCE_DATE_EPOCH"])
    folder = os.path.abspath(folder)
    top = os.path.basename(folder)
    paths = [""]
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            paths.append(os.path.relpath(os.path.join(root, name), folder))
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for path in sorted(paths):
            full = os.path.join(folder, path)
            entry = tarfile.TarInfo(top if path == "" else f"{top}/{path}")
            entry.mtime = stamp
            entry.uid = entry.gid = 0
            entry.uname = entry.gname = "root"
            if os.path.isdir(full):
                entry.type = tarfile.DIRTYPE
                entry.mode = 0o755
                archive.addfile(entry)
            elif os.path.isfile(full) and not os.path.islink(full):
                entry.mode = 0o755 if os.access(full, os.X_OK) else 0o644
                entry.size = os.path.getsize(full)
                with open(full, "rb") as body:
                    archive.addfile(entry, body)
            else:
                sys.exit(f"release_archives.py: {full} is neither a file nor a folder")
    with open(target, "wb") as out:
        out.write(gzipped(data.getvalue()))


if __name__ == "__main__":
    actions = {"deb": fix_deb, "zip": fix_zip, "tar": make_tar}
    if len(sys.argv) < 4 or sys.argv[1] not in actions or (len(sys.argv) > 4 and sys.argv[1] != "zip"):
        sys.exit(__doc__)
    actions[sys.argv[1]](*sys.argv[2:])

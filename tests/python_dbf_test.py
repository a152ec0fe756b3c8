#!/usr/bin/env python3
"""Tables that python-dbf (Debian's python3-dbf) writes with a code page,
reported on by the hdrvue binary with no terminal: each field name must come
out as the bytes the table holds, decoded in the code page python-dbf names
for the table's language driver mark, with the type in column 18.

    tests/python_dbf_test.py [EMULATOR...] HDRVUE

Ends with status 77 (skipped) when python-dbf is not installed.
"""
import os
import subprocess
import sys
import tempfile
import unicodedata

SKIPPED = 77

try:
    import dbf
except ImportError:
    # Debian's package installs for Debian's own Python, which may not be the
    # one that runs this.
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python) \
            and not os.environ.get("HDRVUE_PYTHON_DBF_RETRIED"):
        os.environ["HDRVUE_PYTHON_DBF_RETRIED"] = "1"
        os.execv(system_python, [system_python, "-B"] + sys.argv)
    print("python_dbf_test: skipped: python-dbf is not installed (apt-get install python3-dbf)")
    sys.exit(SKIPPED)

# Code pages and field names in them, as a person who reads each language
# would name a field; python-dbf takes letters, digits and '_' only.
CASES = [
    ("cp437", "größe"),
    ("cp850", "niño"),
    ("cp1252", "café"),
    ("cp1252", "äöüäöüäöüß"),  # ten bytes
    ("cp1250", "łódź"),
    ("cp1251", "имя"),
    ("cp1253", "όνομα"),
    ("cp1254", "çağ"),
    ("cp1255", "שם"),
    ("cp1256", "اسم"),
    ("cp874", "กขค"),
    ("cp852", "łódź"),
    ("cp866", "имя"),
    ("cp865", "ærø"),
    ("cp861", "þú"),
    ("cp737", "όνομα"),
    ("cp857", "çağ"),
    ("cp860", "ação"),
    ("cp863", "été"),
    ("mac_roman", "café"),
    ("mac_cyrillic", "имя"),
    ("mac_latin2", "łódź"),
    ("mac_greek", "όνομα"),
    ("cp932", "名前"),
    ("cp932", "ﾅﾏｴ"),  # halfwidth katakana, one byte each
    ("cp932", "表示名前名"),  # ten bytes, a 0x5C trail byte
    ("cp936", "名字"),
    ("cp936", "位"),  # well-formed UTF-8 too
    ("cp949", "이름"),
    ("cp950", "名稱"),
]


def columns(text):
    width = 0
    for ch in text:
        if unicodedata.category(ch) in ("Mn", "Me"):
            continue
        width += 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1
    return width


def main():
    hdrvue = sys.argv[1:]  # the program, after the emulator it runs under, if any
    # hdrvue writes in the locale's character set; the names are compared
    # as UTF-8, whatever locale the tests run in.
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for number, (code_page, name) in enumerate(CASES):
            path = os.path.join(work, f"t{number}.dbf")
            table = dbf.Table(path, f"{name} C(10); n2 N(5,2)", codepage=code_page, dbf_type="db3")
            table.open(dbf.READ_WRITE)
            table.close()
            with open(path, "rb") as written:
                header = written.read(64)
            # What the table holds: the name's bytes as python-dbf wrote
            # them (it changes their case), in the code page that python-dbf
            # reads from the mark.
            held = header[32:42].split(b"\0")[0]
            decoder = dbf.Table(path).codepage.name
            want = held.decode(decoder)
            result = subprocess.run(["setsid", *hdrvue, path], stdin=subprocess.DEVNULL,
                                    capture_output=True, check=False, env=environment)
            out = result.stdout.decode("utf-8", "replace")
            line = f"{want}{' ' * (10 - columns(want) + 7)}C         10           0"
            if result.returncode != 0 or f"\n{line}\n" not in out:
                failures += 1
                print(f"{code_page} mark 0x{header[29]:02X} {held.hex()}: want {line!r}, status "
                      f"{result.returncode}, got:\n{out}")
    if failures:
        sys.exit(f"python_dbf_test: {failures} of {len(CASES)} tables shown wrongly")
    print(f"python_dbf_test: {len(CASES)} tables")


if __name__ == "__main__":
    main()

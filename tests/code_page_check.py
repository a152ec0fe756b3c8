#!/usr/bin/env python3
"""Holds what the program shows of field names and texts against Python's
codecs and Unicode data, through the test program text_probe.

    tests/code_page_check.py names [EMULATOR...] TEXT_PROBE
    tests/code_page_check.py hidden [EMULATOR...] TEXT_PROBE

names: for every language driver mark 0 to 255, every name of one byte
from 0x80 on, and, for the double-byte code pages, every lead byte from 0x80
on with every trail byte; then names drawn at random (with a fixed seed)
from ASCII, code page bytes and UTF-8. Each is shown by the program and
worked out here, from the rules for field names and Python's codecs, on
their own; which characters hide is taken from the program's column table
(src/console/text/char_width_table.h), so any Python checks this.

hidden: the code points that the program turns into '?', held against the
Unicode categories of Python's data. That needs the Unicode version the
column table was made from; another ends with status 77 (skipped).
"""
import bisect
import os
import random
import re
import subprocess
import sys
import unicodedata

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(TOP, "tools"))
import char_widths  # noqa: E402  the Unicode version of the column table
import code_pages  # noqa: E402  the list of marks and their pages
import generated_file  # noqa: E402

HANGUL_FILLERS = (0x115F, 0x1160, 0x3164, 0xFFA0)


def is_control(code):
    return code < 0x20 or 0x7F <= code < 0xA0


def hides_in_unicode(code):
    """Whether Python's Unicode data makes `code` a character that hides."""
    return unicodedata.category(chr(code)) in ("Cf", "Zl", "Zp") or code in HANGUL_FILLERS


def table_ranges(name):
    """The ranges of `name` in the column table, as (first, last) pairs."""
    with open(os.path.join(TOP, "src", "console", "text", "char_width_table.h"), encoding="ascii") as header:
        text = header.read()
    body = text.split(f" {name}[] = {{", 1)[1].split("};", 1)[0]
    return [(int(first, 16), int(last, 16))
            for first, last in re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", body)]


HIDING_RANGES = table_ranges("kHidingRanges")
HIDING_STARTS = [first for first, _ in HIDING_RANGES]


def may_show(ch):
    """Whether the program shows `ch` as itself, by its column table."""
    code = ord(ch)
    if is_control(code):
        return False
    at = bisect.bisect_right(HIDING_STARTS, code) - 1
    return at < 0 or code > HIDING_RANGES[at][1]


def shown(ch, taken):
    return ch.encode("utf-8") if may_show(ch) else b"?" * taken


def utf8_at(name, i):
    """The character that starts at name[i] as UTF-8 and its length, or None."""
    for length in (1, 2, 3, 4):
        try:
            text = name[i:i + length].decode("utf-8")
        except UnicodeDecodeError:
            continue
        if len(text) == 1:
            return text, length
    return None


def as_bytes(name):
    """The name made terminal safe, byte for byte, as with no code page."""
    out = b""
    i = 0
    while i < len(name):
        found = utf8_at(name, i)
        if found is None:
            out += b"?"
            i += 1
        else:
            out += shown(*found)
            i += found[1]
    return out


def is_utf8(name):
    try:
        name.decode("utf-8")
        return True
    except UnicodeDecodeError as error:
        # Cut short at the end of a name that fills all 10 bytes.
        return len(name) == 10 and error.end == len(name) and error.reason == "unexpected end of data"


def decode(page, data):
    try:
        text = data.decode(page)
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def expected(name, page, double):
    name = name.split(b"\0")[0][:10]
    if page is None or all(b < 0x80 for b in name):
        return as_bytes(name)
    if not double:
        if is_utf8(name):
            return as_bytes(name)
        out = b""
        for b in name:
            ch = decode(page, bytes([b]))
            out += b"?" if ch is None else shown(ch, 1)
        return out
    out = b""
    i = 0
    while i < len(name):
        if name[i] < 0x80:
            out += shown(chr(name[i]), 1)
            i += 1
            continue
        alone = decode(page, name[i:i + 1])
        if alone is not None:
            out += shown(alone, 1)
            i += 1
            continue
        pair = decode(page, name[i:i + 2]) if i + 1 < len(name) else None
        if pair is not None:
            out += shown(pair, 2)
            i += 2
            continue
        out += b"?"
        i += 1
    return out


def random_names(count, page):
    pieces = [b"A", b"z", b"_", b"1", b" ", b"\x1b", b"\x7f", b"\xc3\xa9", b"\xe5\x90\x8d",
              b"\xf0\x9f\x98\x80", b"\xe2\x80\x8f", b"\xc2\x85", b"\xed\xa0\x80", b"\xc0\xaf"]
    pieces += [bytes([b]) for b in range(0x80, 0x100)]
    if page is not None:
        for sample in ("名字", "表示", "이름", "名稱", "ｱｲｳ", "größe", "ИМЯ"):
            try:
                pieces.append(sample.encode(page))
            except UnicodeEncodeError:
                pass
    rng = random.Random(f"{page}")
    names = []
    for _ in range(count):
        name = b"".join(rng.choice(pieces) for _ in range(rng.randint(1, 8)))
        names.append(name[:rng.choice((10, 10, 9, 8, 5))])
    return names


def run(probe, arguments, stdin=None):
    result = subprocess.run(probe + arguments, input=stdin, capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"code_page_check: {' '.join(arguments)} ended with status {result.returncode}")
    return result.stdout.decode("ascii").splitlines()


def check_names(probe):
    pages = {}
    for page, marks in code_pages.SINGLE_BYTE_PAGES:
        pages.update({mark: (page, False) for mark in marks})
    for page, marks in code_pages.DOUBLE_BYTE_PAGES:
        pages.update({mark: (page, True) for mark in marks})
    failures = 0
    for mark in range(256):
        page, double = pages.get(mark, (None, False))
        names = [bytes([b]) for b in range(0x80, 0x100)]
        if double:
            names += [bytes([lead, trail]) for lead in range(0x80, 0x100) for trail in range(1, 0x100)]
        names += random_names(400, page)
        got = run(probe, ["names", str(mark)], "".join(name.hex() + "\n" for name in names).encode())
        if len(got) != len(names):
            sys.exit(f"code_page_check: mark 0x{mark:02X}: {len(got)} answers to {len(names)} names")
        for name, line in zip(names, got):
            want = expected(name, page, double).hex()
            if line != want:
                failures += 1
                if failures <= 20:
                    print(f"mark 0x{mark:02X} ({page}): name {name.hex()} shown as {line}, not {want}")
    return failures


def check_hidden(probe):
    want = []
    inside = False
    for code in range(1, 0x110001):
        hidden = (code <= 0x10FFFF and not 0xD800 <= code <= 0xDFFF
                  and (is_control(code) or hides_in_unicode(code)))
        if hidden and not inside:
            start = code
        if not hidden and inside:
            want.append(f"{start:x} {code - 1:x}")
        inside = hidden
    got = run(probe, ["hidden"])
    if got != want:
        print("code points turned into '?':", sorted(set(got) ^ set(want))[:20])
        return 1
    return 0


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("names", "hidden"):
        sys.exit(__doc__)
    probe = sys.argv[2:]  # the test program, after the emulator it runs under, if any
    if sys.argv[1] == "names":
        failures = check_names(probe)
        done = "every mark, byte and pair as Python's codecs give them"
    else:
        if unicodedata.unidata_version != char_widths.UNICODE_VERSION:
            print(f"code_page_check: this Python has Unicode {unicodedata.unidata_version}, "
                  f"not {char_widths.UNICODE_VERSION}: the hidden characters are not checked")
            sys.exit(generated_file.SKIPPED)
        failures = check_hidden(probe)
        done = f"the hidden characters as Unicode {unicodedata.unidata_version} gives them"
    if failures:
        sys.exit(f"code_page_check: {failures} differences")
    print(f"code_page_check: {done}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Converts an 8x16 character set between the raw .f16 form the program embeds (4096 bytes,
256 glyphs of 16 rows, code 0 first, high bit leftmost) and the text form it is drawn in.

The text form has one block per glyph, codes 00 to FF in order: a header line with the code
in two hex digits and the character's name, then 16 lines of 8 characters, '#' lit and '.'
dark. Blank lines separate blocks; lines starting with ';' are comments.

Usage:
  fontgrid.py to-text FONT.f16 FONT.txt
  fontgrid.py to-f16  FONT.txt FONT.f16
  fontgrid.py check   FONT.txt FONT.f16     exit status 1 if they differ
"""
import re
import sys

from cp437 import name

HEADER = re.compile(r"^([0-9A-F]{2}) (.+)$")
ROW = re.compile(r"^[.#]{8}$")


def read_f16(path):
    data = open(path, "rb").read()
    if len(data) != 4096:
        sys.exit(f"{path}: {len(data)} bytes, a character set is 4096")
    return data


def load(path):
    """A character set from either form, told apart by the file's extension."""
    if path.endswith(".txt"):
        return from_text(open(path, encoding="utf-8").read(), path)
    return read_f16(path)


def to_text(font, comment=""):
    lines = [f"; {line}".rstrip() for line in comment.splitlines()]
    for code in range(256):
        if lines:
            lines.append("")
        lines.append(f"{code:02X} {name(code)}")
        for row in font[16 * code : 16 * code + 16]:
            lines.append("".join("#" if row & (0x80 >> bit) else "." for bit in range(8)))
    return "\n".join(lines) + "\n"


def from_text(text, path="<text>"):
    out = bytearray()
    expect = 0
    rows_left = 0
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{path}:{number}"
        if rows_left:
            if not ROW.match(line):
                sys.exit(f"{where}: glyph {expect - 1:02X} needs 16 rows of 8 '.' or '#'")
            out.append(int(line.replace("#", "1").replace(".", "0"), 2))
            rows_left -= 1
        elif line.startswith(";") or not line.strip():
            continue
        else:
            match = HEADER.match(line)
            if not match:
                sys.exit(f"{where}: expected a header 'XX name' for glyph {expect:02X}")
            if int(match.group(1), 16) != expect:
                sys.exit(f"{where}: glyph {match.group(1)} out of order, {expect:02X} expected")
            expect += 1
            rows_left = 16
    if rows_left or expect != 256:
        sys.exit(f"{path}: ends after {expect} glyphs, 256 needed")
    return bytes(out)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("to-text", "to-f16", "check"):
        sys.exit(__doc__)
    command, source, target = sys.argv[1:]
    if command == "to-text":
        with open(target, "w", encoding="utf-8") as f:
            f.write(to_text(read_f16(source)))
    elif command == "to-f16":
        with open(target, "wb") as f:
            f.write(from_text(open(source, encoding="utf-8").read(), source))
    else:
        drawn = from_text(open(source, encoding="utf-8").read(), source)
        differ = [c for c in range(256) if drawn[16 * c : 16 * c + 16] != read_f16(target)[16 * c : 16 * c + 16]]
        if differ:
            sys.exit(f"{source} and {target} differ in glyphs {' '.join(f'{c:02X}' for c in differ)}")


if __name__ == "__main__":
    main()

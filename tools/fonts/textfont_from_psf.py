#!/usr/bin/env python3
"""Builds TextFont.f16, the ordinary code-page-437 set, from the VGA 8x16 console fonts of
Debian's console-setup-linux package.

The console fonts are indexed by Unicode, not by code page 437, so every code is mapped to
its code point and the glyph is taken from the font's Unicode table. No single VGA16 font
carries all of code page 437 without substitutes: FullGreek-VGA16 has the real double
box-drawing lines, suits and shades (the others map single lines and plain arrows to those
code points as substitutes), but lacks four Latin letters, which Uni2-VGA16 has. The first font that
maps a code point wins.

Usage: textfont_from_psf.py OUT.f16 [FONT_DIR]   (FONT_DIR: /usr/share/consolefonts)
       textfont_from_psf.py --check TextFont.f16 [FONT_DIR]
           exit status 0 if the file is what the conversion gives, 1 if not, 77 if the
           console fonts are not installed
"""
import gzip
import os
import sys

from cp437 import code_point

SOURCES = ["FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz"]

# No VGA16 font maps the "pointer" triangles; the "black triangle" glyphs they carry are
# the full-height pointers of the PC character set.
STAND_INS = {0x25BA: 0x25B6, 0x25C4: 0x25C0}


def read_psf1(path):
    """Returns (glyphs, table): the 16-byte glyphs and a map from code point to glyph."""
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    if height != 16:
        sys.exit(f"{path}: glyphs are {height} rows, not 16")
    count = 512 if mode & 0x01 else 256
    if not mode & 0x02:
        sys.exit(f"{path}: no Unicode table")
    glyphs = [data[4 + 16 * i : 4 + 16 * (i + 1)] for i in range(count)]
    table = {}
    offset, glyph, in_sequence = 4 + 16 * count, 0, False
    while glyph < count and offset + 1 < len(data):
        value = data[offset] | data[offset + 1] << 8
        offset += 2
        if value == 0xFFFF:  # end of this glyph's entries
            glyph, in_sequence = glyph + 1, False
        elif value == 0xFFFE:  # combining sequences follow; they name no single character
            in_sequence = True
        elif not in_sequence:
            table.setdefault(value, glyph)
    return glyphs, table


def build(font_dir):
    fonts = [(name, *read_psf1(os.path.join(font_dir, name))) for name in SOURCES]
    out = bytearray(4096)
    origin = {}
    for code in range(256):
        point = code_point(code)
        if point is None:
            continue
        point = STAND_INS.get(point, point)
        for name, glyphs, table in fonts:
            if point in table:
                out[16 * code : 16 * code + 16] = glyphs[table[point]]
                origin[code] = name
                break
        else:
            sys.exit(f"code {code:02X}h (U+{point:04X}) is in none of {', '.join(SOURCES)}")
    return bytes(out), origin


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) not in (1, 2):
        sys.exit(__doc__)
    font_dir = args[1] if len(args) == 2 else "/usr/share/consolefonts"
    if check:
        if not all(os.path.exists(os.path.join(font_dir, name)) for name in SOURCES):
            print(f"{', '.join(SOURCES)} not in {font_dir} (Debian: console-setup-linux)")
            sys.exit(77)
        font, _ = build(font_dir)
        if open(args[0], "rb").read() != font:
            sys.exit(f"{args[0]} is not the conversion of {', '.join(SOURCES)}")
        return
    font, origin = build(font_dir)
    with open(args[0], "wb") as f:
        f.write(font)
    for name in SOURCES:
        codes = [c for c, n in origin.items() if n == name]
        if len(codes) < 32:
            print(f"{name}: {' '.join(f'{c:02X}' for c in codes)}")
        else:
            print(f"{name}: {len(codes)} codes")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds TextFont.f16, the ordinary code-page-437 set, from the 8x16 character set inside a
VGA BIOS image: by default the one Debian's seabios package ships for QEMU's standard VGA.

A VGA BIOS keeps its 8x16 set as one table of 256 glyphs, 16 bytes each, code 0 first (the
table INT 10h AX=1130h BH=06h points at). The image is searched, at every byte, for the one
4096-byte stretch whose glyphs are what the character generator's layout makes certain
without taking any letter's shape on trust: 00h and 20h blank, DBh solid, DDh the left and
DEh the right four columns on every row, B3h columns 3-4 on every row. The ROM also holds
the 8x14 and 8x8 sets; their glyphs are 14 and 8 bytes apart, so they cannot match. Exactly
one match is taken; none or several is an error.

Usage: textfont_from_vgabios.py OUT.f16 [ROM]   (ROM: /usr/share/seabios/vgabios-stdvga.bin)
       textfont_from_vgabios.py --check TextFont.f16 [ROM]
           exit status 0 if the file is the ROM's table, 1 if not, 77 if the ROM is not
           installed
"""
import hashlib
import os
import sys

DEFAULT_ROM = "/usr/share/seabios/vgabios-stdvga.bin"
TABLE_BYTES = 256 * 16

# Glyphs whose every row the layout of the PC character set fixes.
KNOWN_ROWS = {
    0x00: 0x00,  # null
    0x20: 0x00,  # space
    0xB3: 0x18,  # single vertical line, columns 3-4
    0xDB: 0xFF,  # full block
    0xDD: 0xF0,  # left half block
    0xDE: 0x0F,  # right half block
}


def matches(image, offset):
    for code, row in KNOWN_ROWS.items():
        glyph = image[offset + 16 * code : offset + 16 * code + 16]
        if glyph != bytes([row]) * 16:
            return False
    return True


def find_table(image, rom):
    # The rarest glyph first: B3h's sixteen 18h bytes narrow the search to a few places.
    probe = bytes([0x18]) * 16
    found = []
    at = image.find(probe)
    while at != -1:
        offset = at - 16 * 0xB3
        if 0 <= offset <= len(image) - TABLE_BYTES and matches(image, offset):
            found.append(offset)
        at = image.find(probe, at + 1)
    if len(found) != 1:
        sys.exit(f"{rom}: {len(found)} 8x16 tables found ({', '.join(map(hex, found))}), "
                 "one expected")
    return found[0]


def build(rom):
    image = open(rom, "rb").read()
    offset = find_table(image, rom)
    return image[offset : offset + TABLE_BYTES], offset, hashlib.sha256(image).hexdigest()


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) not in (1, 2):
        sys.exit(__doc__)
    rom = args[1] if len(args) == 2 else DEFAULT_ROM
    if check:
        if not os.path.exists(rom):
            print(f"{rom} is not installed (Debian: seabios)")
            sys.exit(77)
        font, _, _ = build(rom)
        if open(args[0], "rb").read() != font:
            sys.exit(f"{args[0]} is not the 8x16 set of {rom}")
        return
    font, offset, digest = build(rom)
    with open(args[0], "wb") as out:
        out.write(font)
    print(f"{rom} (sha256 {digest}): the 8x16 set at offset {offset:#x}")


if __name__ == "__main__":
    main()

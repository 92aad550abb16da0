#!/usr/bin/env python3
"""Draws Glowbug's own TheDraw font, assets/fonts/BannerFont.tdf: the block font a typed
banner (--banner-text) is drawn in when no --banner-font is named. Its letters are drawn
here as dots, six high, and put two dots to a cell with the half blocks of code page 437
(DBh full, DFh upper, DCh lower), so that they fill the scroller's three rows. Run it from
anywhere; it writes the file given, else assets/fonts/BannerFont.tdf of the sources it is
in."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "fonts", "BannerFont.tdf"))

FULL, UPPER, LOWER = 0xDB, 0xDF, 0xDC
NAME = b"Glowbug"
SPACING = 1
BLOCK_TYPE = 1

# One string a row of dots, '#' drawn; six rows a letter.
LETTERS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#"],
    "B": ["####.", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".####", "#....", "#....", "#....", "#....", ".####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "####.", "#....", "#....", "#...."],
    "G": [".####", "#....", "#....", "#..##", "#...#", ".####"],
    "H": ["#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", "###"],
    "J": ["..###", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "###..", "#..#.", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#..#.", "#...#"],
    "S": [".####", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", ".#.#.", "..#..", "..#..", ".#.#.", "#...#"],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": [".#.", "##.", ".#.", ".#.", ".#.", "###"],
    "2": [".###.", "#...#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", ".###.", "....#", "....#", "####."],
    "4": ["#...#", "#...#", "#####", "....#", "....#", "....#"],
    "5": ["#####", "#....", "####.", "....#", "....#", "####."],
    "6": [".###.", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", "..#..", "..#.."],
    "8": [".###.", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", ".###."],
    "!": ["#", "#", "#", "#", ".", "#"],
    "?": [".###.", "#...#", "...#.", "..#..", ".....", "..#.."],
    ".": [".", ".", ".", ".", ".", "#"],
    ",": ["..", "..", "..", "..", ".#", "#."],
    ":": [".", "#", ".", ".", "#", "."],
    "'": ["#", "#", ".", ".", ".", "."],
    "-": ["...", "...", "###", "...", "...", "..."],
    "+": [".....", "..#..", "#####", "..#..", ".....", "....."],
    "=": ["....", "####", "....", "####", "....", "...."],
    "/": ["....#", "...#.", "..#..", "..#..", ".#...", "#...."],
    "(": [".#", "#.", "#.", "#.", "#.", ".#"],
    ")": ["#.", ".#", ".#", ".#", ".#", "#."],
    "*": [".....", "#.#.#", ".###.", "#.#.#", ".....", "....."],
}


def cells(dots):
    """The letter's rows of cells, two rows of dots a cell."""
    rows = []
    for top, bottom in zip(dots[0::2], dots[1::2]):
        row = []
        for upper, lower in zip(top, bottom):
            row.append({(True, True): FULL, (True, False): UPPER,
                        (False, True): LOWER, (False, False): 0x20}[(upper == "#", lower == "#")])
        rows.append(row)
    return rows


def glyph(dots):
    rows = cells(dots)
    width = len(rows[0])
    out = bytearray([width, len(rows)])
    for number, row in enumerate(rows):
        # A row may stop at its last drawn cell: the rest are spaces.
        while row and row[-1] == 0x20:
            row = row[:-1]
        out += bytes(row)
        if number + 1 < len(rows):
            out.append(0x0D)
    out.append(0x00)
    return bytes(out)


def font_file():
    block = bytearray()
    table = []
    for code in range(0x21, 0x7F):
        letter = LETTERS.get(chr(code))
        if letter is None:
            table.append(0xFFFF)
            continue
        table.append(len(block))
        block += glyph(letter)
    head = b"\x13TheDraw FONTS file\x1a"
    font = b"\x55\xaa\x00\xff" + bytes([len(NAME)]) + NAME.ljust(12, b"\0") + b"\0" * 4
    font += bytes([BLOCK_TYPE, SPACING]) + struct.pack("<H", len(block))
    font += struct.pack("<94H", *table)
    return head + font + bytes(block)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    with open(out, "wb") as file:
        file.write(font_file())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints a first draft of TitleFont's box-drawing glyphs (B4h-DAh) in the text form.

The title set keeps the single lines where the ordinary set has them, two pixels wide on
columns 3-4, but lays their horizontal strokes one row lower, on row 8; a double line
becomes one thick stroke, columns 2-5 when it runs up or down and rows 6-8 when it runs
across. Each glyph is the union of its arms; an arm reaches into the middle far enough to
meet the other arms' strokes.

Usage: draft_box_drawing.py > boxes.txt
"""
from cp437 import name

# Arms (up, down, left, right) of each code: 0 none, 1 single, 2 double.
ARMS = {
    0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0), 0xB7: (0, 2, 1, 0),
    0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0), 0xBB: (0, 2, 2, 0),
    0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0), 0xBF: (0, 1, 1, 0),
    0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1), 0xC3: (1, 1, 0, 1),
    0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2), 0xC7: (2, 2, 0, 1),
    0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2), 0xCB: (0, 2, 2, 2),
    0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2), 0xCF: (1, 0, 2, 2),
    0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1), 0xD3: (2, 0, 0, 1),
    0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1), 0xD7: (2, 2, 1, 1),
    0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}
COLUMNS = {1: range(3, 5), 2: range(2, 6)}  # of a vertical stroke
ROWS = {1: range(8, 9), 2: range(6, 9)}  # of a horizontal stroke


def glyph(up, down, left, right):
    lit = set()
    vertical = max(up, down)
    across = max(left, right)
    top = ROWS[across].start if across else 8
    for weight, rows in ((up, range(0, 9)), (down, range(top, 16))):
        if weight:
            lit |= {(r, c) for r in rows for c in COLUMNS[weight]}
    inner_left = COLUMNS[vertical].start if vertical else 0
    inner_right = COLUMNS[vertical].stop if vertical else 8
    for weight, cols in ((left, range(0, inner_right)), (right, range(inner_left, 8))):
        if weight:
            lit |= {(r, c) for r in ROWS[weight] for c in cols}
    return ["".join("#" if (r, c) in lit else "." for c in range(8)) for r in range(16)]


for code, arms in ARMS.items():
    print(f"{code:02X} {name(code)}")
    print("\n".join(glyph(*arms)))
    print()

#!/usr/bin/env python3
"""Prints the measured figures of character sets: lit pixels per capital, the rows that
capitals, digits and lower-case letters span, stroke widths and the rows and columns of the
box-drawing lines.

Usage: font_figures.py FONT.f16|FONT.txt...
"""
import string
import sys

from fontgrid import load


def lit(font, code):
    return [(r, c) for r in range(16) for c in range(8) if font[16 * code + r] & (0x80 >> c)]


def span(font, code):
    rows = sorted({r for r, _ in lit(font, code)})
    return rows[0], rows[-1]


def runs(font, codes):
    """Lengths of the horizontal runs of lit pixels, counted over the given glyphs."""
    counts = {}
    for code in codes:
        for r in range(16):
            bits = format(font[16 * code + r], "08b")
            for run in bits.replace("0", " ").split():
                counts[len(run)] = counts.get(len(run), 0) + 1
    return dict(sorted(counts.items()))


def lines_of(font, code, axis):
    """The rows (axis 'rows') or columns lit through the whole glyph."""
    if axis == "rows":
        return [r for r in range(16) if font[16 * code + r] == 0xFF]
    return [c for c in range(8) if all(font[16 * code + r] & (0x80 >> c) for r in range(16))]


def summary(values):
    return " ".join(f"{k}:{v}" for k, v in values)


def report(path):
    font = load(path)
    caps = [ord(c) for c in string.ascii_uppercase]
    digits = [ord(c) for c in string.digits]
    print(f"== {path}")
    counts = [len(lit(font, c)) for c in caps]
    print(f"capitals A-Z: {sum(counts) / len(counts):.1f} lit pixels on average "
          f"(min {min(counts)}, max {max(counts)})")
    for label, codes in (("capitals", caps), ("digits", digits)):
        print(f"{label} first-last rows: " + summary((chr(c), "%d-%d" % span(font, c)) for c in codes))
    groups = (("x-height", "acemnorsuvwxz"), ("ascenders", "bdfhkl"), ("descenders", "gjpqy"),
              ("others", "it"))
    for label, letters in groups:
        print(f"lower-case {label}: " + summary((l, "%d-%d" % span(font, ord(l))) for l in letters))
    letters = caps + [ord(c) for c in string.ascii_lowercase] + digits
    print(f"horizontal run lengths in letters and digits (length:count): {summary(runs(font, letters).items())}")
    for code, axis in ((0xC4, "rows"), (0xB3, "cols"), (0xCD, "rows"), (0xBA, "cols")):
        print(f"{code:02X}h lit through in {axis}: {lines_of(font, code, axis)}")


for argument in sys.argv[1:]:
    report(argument)

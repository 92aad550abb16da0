#!/usr/bin/env python3
"""Renders character sets to a PNG to look at: each font as a 16x16 table of its glyphs
(code 00 top left, one row per high hex digit), then sample lines written in it, light grey
on black as in text mode, at 4x. Needs PIL (Debian: python3-pil).

Usage: preview.py OUT.png FONT.f16|FONT.txt... [--sample TEXT]... [--scale N] [--codes 41-5A]
"""
import argparse

from PIL import Image, ImageDraw

from cp437 import code_point
from fontgrid import load

INK, PAPER, RULE = (170, 170, 170), (0, 0, 0), (0, 0, 110)

# Sample text is written in Unicode; each character shows as the code that carries it.
CODE_OF = {chr(code_point(c)): c for c in range(256) if code_point(c) is not None}
CODE_OF[" "] = 0x20


def blit(pixels, font, code, x0, y0, scale):
    for row in range(16):
        bits = font[16 * code + row]
        for col in range(8):
            if bits & (0x80 >> col):
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[x0 + col * scale + dx, y0 + row * scale + dy] = INK


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("fonts", nargs="+")
    parser.add_argument("--sample", action="append", default=[])
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--codes", help="a range of codes to show alone, e.g. 41-5A")
    args = parser.parse_args()
    s = args.scale
    fonts = [load(p) for p in args.fonts]
    if args.codes:
        first, last = (int(x, 16) for x in args.codes.split("-"))
        codes = list(range(first, last + 1))
    else:
        codes = list(range(256))
    per_row = 16
    cell_w, cell_h = 8 * s + 2, 16 * s + 2
    table_rows = (len(codes) + per_row - 1) // per_row
    sample_w = max([len(t) for t in args.sample] + [0]) * 8 * s
    font_w = max(per_row * cell_w, sample_w) + 16
    font_h = table_rows * cell_h + len(args.sample) * 16 * s + 24
    image = Image.new("RGB", (font_w * len(fonts), font_h), PAPER)
    draw = ImageDraw.Draw(image)
    pixels = image.load()
    for index, font in enumerate(fonts):
        left = index * font_w + 8
        for i, code in enumerate(codes):
            x, y = left + (i % per_row) * cell_w, 8 + (i // per_row) * cell_h
            draw.rectangle([x, y, x + cell_w - 1, y + cell_h - 1], outline=RULE)
            blit(pixels, font, code, x + 1, y + 1, s)
        y = 16 + table_rows * cell_h
        for line in args.sample:
            for i, ch in enumerate(line):
                blit(pixels, font, CODE_OF.get(ch, ord("?")), left + i * 8 * s, y, s)
            y += 16 * s
    image.save(args.out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the example show that comes with Glowbug: examples/show/logo.ans (80x25),
banner.ans (3 rows) and credits.txt. The art is made here, from the letter shapes below,
in the show's own palette: black, dark grey, light grey and white, with the shades B0-B2
and the blocks DB-DF of code page 437. Run it from anywhere; it writes into the folder
given, else into examples/show of the sources it is in."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "examples", "show"))

BLACK, DARK, LIGHT, WHITE = 0, 8, 7, 15
FULL, LOWER, UPPER, LEFT, RIGHT = 0xDB, 0xDC, 0xDF, 0xDD, 0xDE
SHADE1, SHADE2, SHADE3 = 0xB0, 0xB1, 0xB2

# Letters of 5x7 dots, one string a row ('#' drawn).
LETTERS = {
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
}

# The SGR that gives each of the four greys on black.
SGR = {DARK: "\x1b[0;1;30m", LIGHT: "\x1b[0;37m", WHITE: "\x1b[0;1;37m", BLACK: "\x1b[0;30m"}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cells = [[(0x20, LIGHT) for _ in range(width)] for _ in range(height)]

    def put(self, x, y, char, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.cells[y][x] = (char, colour)

    def text(self, x, y, text, colour):
        for i, c in enumerate(text):
            self.put(x + i, y, ord(c), colour)

    def ansi(self):
        """Every row whole, without CR LF: a row of the canvas's width wraps by itself."""
        out = bytearray(b"\x1b[0m")
        current = LIGHT
        for row in self.cells:
            for char, colour in row:
                if char == 0x20:
                    colour = current if current != BLACK else LIGHT
                if colour != current:
                    out += SGR[colour].encode()
                    current = colour
                out.append(char)
        out += b"\x1b[0m"
        return bytes(out)


def sauce(data, title, width, rows):
    def field(text, size):
        return text.encode("cp437").ljust(size, b" ")[:size]

    record = (
        b"SAUCE00"
        + field(title, 35)
        + field("Glowbug", 20)
        + field("Glowbug", 20)
        + field("20261225", 8)
        + struct.pack("<IBBHHHHBB", len(data), 1, 1, width, rows, 0, 0, 0, 0x02)
        + b"IBM VGA".ljust(22, b"\0")
    )
    assert len(record) == 128
    return data + b"\x1a" + record


def logo():
    c = Canvas(80, 25)
    # A frame of shades, darkest at the edge.
    for x in range(80):
        c.put(x, 0, SHADE1, DARK)
        c.put(x, 24, SHADE1, DARK)
        c.put(x, 1, LOWER, DARK)
        c.put(x, 23, UPPER, DARK)
    for y in range(1, 24):
        for x, char in ((0, SHADE2), (1, SHADE1), (78, SHADE1), (79, SHADE2)):
            c.put(x, y, char, DARK)
    # GLOWBUG: each dot two cells wide and two rows high, lit from the top (white, then light
    # grey, then dark grey), with a shadow of shades one cell down and right.
    word, left, top = "GLOWBUG", 2, 3
    for i, letter in enumerate(word):
        x0 = left + i * 11
        for dy, line in enumerate(LETTERS[letter]):
            for dx, dot in enumerate(line):
                if dot != "#":
                    continue
                for sy in range(2):
                    for sx in range(2):
                        x, y = x0 + dx * 2 + sx, top + dy * 2 + sy
                        if c.cells[y + 1][x + 1][0] == 0x20:
                            c.put(x + 1, y + 1, SHADE2, DARK)
        for dy, line in enumerate(LETTERS[letter]):
            for dx, dot in enumerate(line):
                if dot != "#":
                    continue
                shade = WHITE if dy < 3 else LIGHT if dy < 5 else DARK
                for sy in range(2):
                    for sx in range(2):
                        c.put(x0 + dx * 2 + sx, top + dy * 2 + sy, FULL, shade)
    # Half blocks under the word: a floor that fades out.
    for x in range(4, 76):
        c.put(x, 18, UPPER if x % 2 else LOWER, DARK if x < 20 or x > 60 else LIGHT)
    line = "example show  -  art drawn for the loader kit"
    c.text((80 - len(line)) // 2, 20, line, LIGHT)
    ramp = [(SHADE1, DARK), (SHADE2, DARK), (SHADE3, DARK), (FULL, DARK), (SHADE1, LIGHT),
            (SHADE2, LIGHT), (SHADE3, LIGHT), (FULL, LIGHT), (SHADE3, WHITE), (FULL, WHITE)]
    for i, (char, colour) in enumerate(ramp):
        c.put(3 + i, 21, char, colour)
        c.put(76 - i, 21, char, colour)
    return sauce(c.ansi(), "Glowbug example logo", 80, 25)


def banner():
    # Code page 437 bytes, one a character.
    message = ("   \xfe  GLOWBUG EXAMPLE SHOW  \xfe  your art, your loader: draw a logo and a banner,"
               " name a character set and four credit lines  \xfe  ")
    width = len(message)
    assert width <= 320, width
    c = Canvas(width, 3)
    for x in range(width):
        c.put(x, 0, LOWER, DARK if (x // 4) % 2 else LIGHT)
        c.put(x, 2, UPPER, LIGHT if (x // 4) % 2 else DARK)
    for i, ch in enumerate(message):
        colour = WHITE if ch.isupper() or ch == "\xfe" else LIGHT
        c.put(i, 1, ord(ch), colour)  # "\xfe" is code page 437's small square
    return sauce(c.ansi(), "Glowbug example banner", width, 3)


CREDITS = [
    "GLOWBUG example show - art drawn for the loader kit",
    "Logo, banner and these lines: examples/show in Glowbug's sources",
    "Make your own: glowbug-make --logo LOGO.ans --banner BANNER.ans -o SHOW.COM",
    "Draw it, load it, pass it on.",
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    for name, data in (("logo.ans", logo()), ("banner.ans", banner())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    assert all(len(line) <= 79 for line in CREDITS)
    with open(os.path.join(out, "credits.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(CREDITS) + "\n")


if __name__ == "__main__":
    main()

"""Code page 437 as the PC's character generator shows it: the code point of each code."""
import unicodedata

# The glyphs that the PC's ROM shows for the control codes 01h-1Fh, as the scene names them.
CONTROL_PICTURES = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

BLANK_CODES = (0x00, 0x20, 0xFF)


def code_point(code):
    """The Unicode code point of a code, or None for the three blank glyphs."""
    if code in BLANK_CODES:
        return None
    if 0x01 <= code <= 0x1F:
        return ord(CONTROL_PICTURES[code - 1])
    if code == 0x7F:
        return 0x2302  # house
    return ord(bytes([code]).decode("cp437"))


def name(code):
    point = code_point(code)
    if point is None:
        return {0x00: "NULL", 0x20: "SPACE", 0xFF: "NO-BREAK SPACE"}[code]
    return f"{chr(point)} {unicodedata.name(chr(point))}"

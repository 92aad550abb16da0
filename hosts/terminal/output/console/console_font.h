// A character set and the VGA's colours in the shapes the Linux console's ioctls take:
// KDFONTOP glyph data (32-row slots, each row as many bytes as the width needs) and the
// 48-byte colour map of GIO_CMAP/PIO_CMAP, which is in ANSI colour order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/palette.h"

namespace terminal {

// Rows a glyph slot has in KDFONTOP data, whatever the font's height.
constexpr int ConsoleGlyphSlotRows = 32;

// Bytes one row of a glyph takes at `width` dots.
constexpr int ConsoleRowBytes(int width) {
  return (width + 7) / 8;
}

// 256 glyphs of 16 rows (glyph n at glyphs + n * stride, the high bit the leftmost dot) as
// KDFONTOP data 8 or 9 dots wide. At 9 dots the VGA's rule in mode 3 makes the ninth
// column: the eighth dot repeated for C0h-DFh, so box lines and blocks join, blank for every
// other code.
std::vector<uint8_t> ConsoleGlyphs(const uint8_t* glyphs, int stride, int width);

using ColourMap = std::array<uint8_t, 48>;

// Sixteen VGA colours as a console colour map: entry i is the ANSI colour i, so entry 1
// (red) holds VGA colour 4 and entry 4 (blue) VGA colour 1.
ColourMap ColourMapOf(const render::Palette& palette);
// The VGA's sixteen default DAC colours as a console colour map.
ColourMap VgaColourMap();

}  // namespace terminal

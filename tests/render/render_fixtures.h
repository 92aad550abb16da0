// Small fixed inputs for the rasterizer's checks: a character set whose glyphs differ from
// code to code and from row to row, and a screen that shows every code and attribute.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace render_test {

// 256 glyphs of 16 rows. Every glyph has a one-row frame on top and bottom, a left and a
// right edge (so the first and eighth dots are lit on most rows) and a pattern inside made
// from its code; the blanks, shades, blocks, half blocks, a few single box lines and the
// letters B, U and G have their ordinary shapes.
std::array<uint8_t, 4096> PatternFont();

// 80 x 25 cells: every code in a 16 x 16 block, every attribute twice (on a shade and on a
// half block), a box of single lines with letters inside, shades and blocks, blinking cells.
std::vector<uint8_t> PatternScreen();

// FNV-1a, 64 bits: a short fingerprint of an index image.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes);

}  // namespace render_test

// iCE Draw (".idf"), which carries its own font and palette:
//   04h "1.4", the drawing's corners x1, y1, x2, y2 (u16 each; its width is x2 + 1), then
//   the cells (character, attribute) compressed by runs: the pair 01h 00h starts one, a
//   count (one byte, and a byte not used), then the cell it repeats; then the font (256
//   glyphs of 8x16, 4096 bytes) and the palette (16 colours of 6-bit R, G, B) at the end,
//   before any SAUCE record. Attribute bit 7 is a bright background (iCE colours).
// The rows are as many as the cells fill, the last one padded with blanks; the y corners
// are not used (ansilove does not use them either).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/artfiles/drawing_file.h"

namespace artfiles {

// Throws files::FileError naming `file` for another header, a file shorter than its font and
// palette, a run cut short, or a drawing past the bounds of art_limits.h.
Drawing ParseIdf(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace artfiles

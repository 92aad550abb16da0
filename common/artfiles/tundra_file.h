// TundraDraw (".tnd"): 18h "TUNDRA24", then text drawn left to right on 80 columns, wrapping,
// every byte a character (CR and LF among them) but four commands:
//   01h row, column (u32 big-endian each, from 0): the cursor moved;
//   02h C, colour: the foreground set, then C drawn;  04h C, colour: the background;
//   06h C, colour, colour: both. A colour is 4 bytes: one not used, R, G, B.
// The 24-bit colours are read as the nearest of the VGA's 16 (backgrounds bright too: iCE
// colours); the text starts light grey on black.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/artfiles/drawing_file.h"

namespace artfiles {

// Throws files::FileError naming `file` for another header, a command cut short, a column past
// the width or a drawing past the bounds of art_limits.h.
Drawing ParseTundra(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace artfiles

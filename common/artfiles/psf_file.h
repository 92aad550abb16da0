// PC Screen Font, the Linux console's font format (Debian's console fonts are PSF):
//   PSF1: 36h 04h, mode u8 (bit 0 512 glyphs, bits 1-2 a Unicode table), glyph height u8;
//         glyphs of one byte a row, 8 dots wide.
//   PSF2: 72h B5h 4Ah 86h, version, header size, flags, glyph count, bytes a glyph, height,
//         width (u32 each), then the glyphs from the header size on, rows padded to bytes.
// A Unicode table may follow the glyphs; mode 3 needs none of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/artfiles/font_file.h"

namespace artfiles {

// The first 256 glyphs of a PSF1 or PSF2 font of 8x16 glyphs. Throws ArtFileError, naming
// `file`, for another glyph size, fewer than 256 glyphs or glyphs cut short.
F16Font ParsePsf(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace artfiles

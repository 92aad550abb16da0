// PC Screen Font, the Linux console's font format (Debian's console fonts are PSF):
//   PSF1: 36h 04h, mode u8 (bit 0 512 glyphs, bits 1-2 a Unicode table), glyph height u8;
//         glyphs of one byte a row, 8 dots wide; the table in 16-bit little-endian units,
//         FFFFh ending a glyph's entry and FFFEh starting a sequence.
//   PSF2: 72h B5h 4Ah 86h, version, header size, flags (bit 0 a Unicode table), glyph count,
//         bytes a glyph, height, width (u32 each), then the glyphs from the header size on,
//         rows padded to bytes; the table in UTF-8, FFh ending a glyph's entry and FEh
//         starting a sequence.
// A glyph's entry lists the characters it draws, then the sequences of characters (a letter
// and its combining marks) it draws.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/artfiles/font_file.h"

namespace artfiles {

// A PSF1 or PSF2 font of 8x16 glyphs as a character set in code page 437 order. With a Unicode
// table, each code takes the glyph of its character as the VGA shows it (cp437_unicode.h),
// from any of the font's glyphs; codes whose character no glyph draws stay blank. Without one,
// its first 256 glyphs by position. Throws files::FileError, naming `file`, for another glyph
// size, fewer than 256 glyphs or glyphs cut short.
CharacterSet ParsePsf(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace artfiles

// Artworx (".adf"), the scene's 80-column format that carries its own font and palette:
//   version u8, 64 colours of 6-bit R, G, B (192 bytes: the EGA's palette of 64, of which the
//   16 attributes take entries 0-5, 20, 7 and 56-63, as the EGA's palette registers do),
//   256 glyphs of 8x16 (4096 bytes), then the cells (character, attribute), 80 a row, with
//   optionally a SAUCE record. Attribute bit 7 is a bright background, as ansilove draws it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/artfiles/drawing_file.h"

namespace artfiles {

// Throws files::FileError naming `file` for a file shorter than its palette and font, or cells
// that do not make whole rows.
Drawing ParseAdf(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace artfiles

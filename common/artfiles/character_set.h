// A character set for mode 3, whatever file it came from: 256 glyphs of 8x16.
#pragma once

#include <filesystem>

#include "common/artfiles/art_input.h"
#include "common/artfiles/font_file.h"

namespace artfiles {

// A .f16 (4096 bytes), a PSF1 or PSF2 font of 8x16 glyphs (through its Unicode table into
// code page 437 order, or its first 256 by position without one; .psf.gz read through zlib),
// or the font inside an .xb, .adf or .idf, chosen by the name's extension (of any case).
// Throws files::FileError naming the file for a wrong size or glyph size (saying what it must
// be), an .xb without a font, or a file past the readers' bounds.
// "-" reads standard input, its format told by its bytes.
F16Font ReadCharacterSet(const std::filesystem::path& path);
F16Font ParseCharacterSet(const ArtInput& input);

// The same, with what is known of the glyphs: which codes a PSF's table gives a glyph.
CharacterSet ReadCoveredCharacterSet(const std::filesystem::path& path);
CharacterSet ParseCoveredCharacterSet(const ArtInput& input);

}  // namespace artfiles

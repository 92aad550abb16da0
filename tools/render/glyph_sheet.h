// A character set as a sheet of its 256 glyphs, 16 to a row, code 0 at the top left.
#pragma once

#include <string>

#include "common/artfiles/font_file.h"
#include "tools/render/picture.h"

namespace render_tool {

// The character set at `path` (.f16, .psf, .psf.gz); throws files::FileError naming
// it when it is not 256 glyphs of 8x16.
Picture DrawGlyphSheet(const std::string& path, int cells);
Picture DrawGlyphSheet(const artfiles::F16Font& font, int cells);

}  // namespace render_tool

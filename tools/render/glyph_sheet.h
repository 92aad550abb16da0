// A character set as a sheet of its 256 glyphs, 16 to a row, code 0 at the top left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/picture.h"

namespace render_tool {

// `font` must be one FontImage (4096 bytes); `name` is used in the message otherwise.
bool DrawGlyphSheet(const std::string& name, const std::vector<uint8_t>& font, int cells,
                    Picture& picture, std::string& error);

}  // namespace render_tool

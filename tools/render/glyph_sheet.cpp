#include "tools/render/glyph_sheet.h"

#include <vector>

#include "common/artfiles/character_set.h"

namespace render_tool {

Picture DrawGlyphSheet(const std::string& path, int cells) {
  const artfiles::F16Font font = artfiles::ReadCharacterSet(path);
  // White on a checkerboard of black and blue, so that each glyph's own cell shows, and its
  // ninth dot with 9-dot cells.
  std::vector<uint8_t> screen(16 * 16 * 2);
  for (int code = 0; code < 256; ++code) {
    const int row = code / 16, column = code % 16;
    screen[2 * code] = static_cast<uint8_t>(code);
    screen[2 * code + 1] = (row + column) % 2 ? 0x1F : 0x0F;
  }
  render::TextScreen text;
  text.cells = screen.data();
  text.columns = 16;
  text.rows = 16;
  text.font = render::Glyphs{font.data(), 16};
  text.cursor.hidden = true;
  text.cellWidth = cells == 8 ? 8 : 9;
  return Draw(text);
}

}  // namespace render_tool

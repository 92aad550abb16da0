/*
 * Sizes an index buffer from a text screen and has the rasterizer fill it; the palette stays
 * Picture's default unless a caller replaces it.
 */
#include "tools/render/picture.h"

namespace render_tool {

Picture Draw(const render::TextScreen& screen) {
  Picture picture;
  picture.width = render::ImageWidth(screen);
  picture.height = render::ImageHeight(screen);
  picture.cellWidth = screen.cellWidth;
  picture.indices.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  render::Rasterize(screen, picture.indices.data(), picture.width);
  return picture;
}

}  // namespace render_tool

// What glowbug-render writes: an index image and the colours of its indices.
#pragma once

#include <cstdint>
#include <vector>

#include "render/palette.h"
#include "render/rasterizer.h"

namespace render_tool {

struct Picture {
  int width = 0;
  int height = 0;
  int cellWidth = 9;  // the dots a cell, which set the 4:3 shape's lines
  std::vector<uint8_t> indices;
  render::Palette palette = render::DefaultPalette();
};

// Draws `screen` into a fresh picture of its size.
Picture Draw(const render::TextScreen& screen);

}  // namespace render_tool

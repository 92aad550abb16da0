// What glowbug-render writes: an index image and the colours of its indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/palette.h"
#include "render/rasterizer.h"

namespace render_tool {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  render::Palette palette = render::DefaultPalette();
};

// Draws `screen` into a fresh picture of its size.
Picture Draw(const render::TextScreen& screen);

// The whole of a file, or false with a message naming it.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace render_tool

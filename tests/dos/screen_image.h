// DOSBox's screenshots of the 720x400 text mode against the rasterizer's picture
// (render/rasterizer.h), compared by palette index, cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/rasterizer.h"

namespace dosbox {

// One palette index (0-15) a dot, row by row.
struct IndexImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// A PNG turned into the nearest colour of the default palette (DOSBox's vgaonly screenshots
// are near it, not on it); empty, with `error` set, when the file cannot be read.
IndexImage ReadScreenshot(const std::filesystem::path& png, std::string& error);

// The cells (row * 80 + column, in order) where the screenshot differs from the rasterizer's
// picture of `screen` under the blink phases (text, cursor) that fit it best: a screenshot
// catches one phase of each.
std::vector<int> CellsThatDiffer(const IndexImage& shot, render::TextScreen screen);

}  // namespace dosbox

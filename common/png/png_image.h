// Index images to PNG and PNG files back to RGB, through libpng (library glowbug_png).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/palette.h"

namespace render {

// PNG's largest width and height (2^31 - 1).
constexpr uint64_t PngMostDots = 0x7FFFFFFF;

// Writes `indices` (width x height, `stride` bytes a line) as a 16-colour palette PNG, each
// dot a `scale` x `scale` square, whole or not at all (files::OutputFile). False with a
// message naming the file on failure.
bool WritePalettePng(const std::string& path, const uint8_t* indices, int width, int height,
                     ptrdiff_t stride, const Palette& palette, int scale, std::string& error);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a dot, row-major
};

// Any PNG as 8-bit RGB (palette and alpha resolved against black).
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error);

}  // namespace render

// Any PNG file back to RGB through libpng: how the tests read what the tools wrote, and the
// pictures of other programs (ansilove, DOSBox's screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a dot, row-major
};

// Any PNG as 8-bit RGB (palette and alpha resolved against black).
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& error);

}  // namespace png

// XBIN files made for a check: cells, an embedded 8x16 font and palette, written as the
// format lays them out (uncompressed), so that another renderer can draw the same thing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render_test {

struct XbinPicture {
  int columns = 80;
  int rows = 25;
  std::vector<uint8_t> cells;     // columns * rows (character, attribute) pairs
  const uint8_t* font = nullptr;  // 256 glyphs of 16 rows
  const uint8_t* dac = nullptr;   // 16 (r, g, b) triples of 6 bits
  bool nonBlink = false;          // bit 7 of the attribute selects bright backgrounds
};

bool WriteXbin(const std::string& path, const XbinPicture& picture);

}  // namespace render_test

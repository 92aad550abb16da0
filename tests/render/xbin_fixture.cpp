/*
 * Builds a whole XBIN file in memory, header, palette, font and cells in that order, then writes
 * it out in one call.
 */
#include "tests/render/xbin_fixture.h"

#include <cstdio>

namespace render_test {

bool WriteXbin(const std::string& path, const XbinPicture& picture) {
  std::vector<uint8_t> bytes = {'X', 'B', 'I', 'N', 0x1A};
  // Low byte first; only 0 to 65535 fits.
  auto word = [&](int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  };
  word(picture.columns);
  word(picture.rows);
  bytes.push_back(16);  // font height
  // Flags: bit 0 palette, bit 1 font, bit 3 non-blink.
  bytes.push_back(static_cast<uint8_t>(0x03 | (picture.nonBlink ? 0x08 : 0)));
  // Both pointers must be set, to at least 48 and 4096 readable bytes.
  bytes.insert(bytes.end(), picture.dac, picture.dac + 48);
  bytes.insert(bytes.end(), picture.font, picture.font + 4096);
  bytes.insert(bytes.end(), picture.cells.begin(), picture.cells.end());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

}  // namespace render_test

/*
 * Accepts a character set by its size alone, as the format has no header, and copies it into a
 * fixed array. ReadF16 bounds the read at the same 4096 bytes, so a longer file fails there and a
 * shorter one in ParseF16.
 */
#include "common/artfiles/font_file.h"

#include <algorithm>
#include <vector>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/file_bytes.h"

namespace artfiles {

F16Font ParseF16(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() != F16Bytes)
    throw ArtFileError(file,
                       "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is " +
                           std::to_string(bytes.size()));
  F16Font font{};
  std::copy(bytes.begin(), bytes.end(), font.begin());
  return font;
}

F16Font ReadF16(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path, F16Bytes, "a .f16 character set");
  return ParseF16(bytes, path.string());
}

}  // namespace artfiles

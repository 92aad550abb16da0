/*
 * Loads a raw character set by copying exactly 4096 bytes into a fixed array. The size is the only
 * check, since the format has no mark. ReadF16 reads with that size as its limit, which leaves
 * ParseF16 to refuse files that are too short.
 */
#include "common/artfiles/font_file.h"

#include <algorithm>
#include <vector>

#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {

F16Font ParseF16(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() != F16Bytes)
    throw files::FileError(
        file, "a .f16 character set is 4096 bytes (256 glyphs of 16 rows); this one is " +
                  std::to_string(bytes.size()));
  F16Font font{};
  std::copy(bytes.begin(), bytes.end(), font.begin());
  return font;
}

F16Font ReadF16(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = files::ReadFileBytes(path, F16Bytes, "a .f16 character set");
  return ParseF16(bytes, files::NameOf(path));
}

}  // namespace artfiles

// BIN: raw (character, attribute) pairs with no header, as the colour text page holds them.
// Only SAUCE knows the width (DataType 5, FileType = width / 2); without it the scene's
// editors take 160 columns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/artfiles/sauce.h"

namespace artfiles {

constexpr uint16_t BinDefaultWidth = 160;

struct BinImage {
  uint16_t width = BinDefaultWidth;
  uint16_t height = 0;
  std::vector<uint8_t> cells;  // width * height (character, attribute) pairs
  std::optional<SauceRecord> sauce;
};

// Throws files::FileError, naming `file`, for an odd byte count or a partial last row. `width` is
// the width when SAUCE gives none.
BinImage ParseBin(std::span<const uint8_t> bytes, const std::string& file,
                  uint16_t width = BinDefaultWidth);

// The cells, then the SAUCE record when there is one (its DataType, FileType and TInfo
// fields are set from the image's size).
std::vector<uint8_t> EncodeBin(const BinImage& image);
void WriteBin(const std::filesystem::path& path, const BinImage& image);

}  // namespace artfiles

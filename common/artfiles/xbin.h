// XBIN (".xb"), the scene's extended binary text format:
//   "XBIN" 1Ah, width u16, height u16, font height u8, flags u8
//   (bit 0 palette, 1 font, 2 compressed, 3 non-blink, 4 512 characters),
//   then a 48-byte palette (16 colours of 6-bit R, G, B), the font (font height bytes per
//   glyph, 256 or 512 glyphs) and the cells (character, attribute), row by row,
//   optionally followed by a SAUCE record.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/artfiles/sauce.h"

namespace artfiles {

struct XBinImage {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t fontHeight = 16;
  bool nonBlink = false;
  std::optional<std::array<uint8_t, 48>> palette;
  std::vector<uint8_t> font;   // empty, or 256 (512) glyphs of fontHeight bytes
  std::vector<uint8_t> cells;  // width * height (character, attribute) pairs
  std::optional<SauceRecord> sauce;

  bool operator==(const XBinImage&) const = default;
};

// Reads an XBIN, compressed or not. Throws files::FileError, naming `file`, for anything that is
// not a whole, well-formed XBIN.
XBinImage ParseXBin(std::span<const uint8_t> bytes, const std::string& file);
XBinImage ReadXBin(const std::filesystem::path& path);

// The image as an uncompressed XBIN, its SAUCE record after it when it has one. Throws
// std::invalid_argument when the parts do not fit together (cells or font of the wrong size).
std::vector<uint8_t> EncodeXBin(const XBinImage& image);
void WriteXBin(const std::filesystem::path& path, const XBinImage& image);

}  // namespace artfiles

// One drawing, whatever file it came from: the cells as the colour text page holds them and
// what the file says about showing them. The kit and the tools read art through this.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/artfiles/art_input.h"
#include "common/artfiles/sauce.h"

namespace artfiles {

struct Drawing {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> cells;  // (character, attribute) pairs, row-major
  bool iceColours = false;     // attribute bit 7 is a bright background instead of blink
  std::vector<uint8_t> font;   // empty, or 4096 bytes: 256 glyphs of 8x16, the file's own
  std::optional<std::array<uint8_t, 48>> palette;  // 16 colours of 6-bit R, G, B
  size_t colourCount = 0;  // 17: an .ans of more colours, shown in the nearest of the 16
  std::optional<SauceRecord> sauce;
  // What the reading says once on standard error, each line naming the file: a SAUCE
  // FileSize that disagrees with the file, a --columns its own width overrules.
  std::vector<std::string> notes;
};

// An .xb, .bin, .ans, .adf (Artworx), .idf (iCE Draw), .pcb (PCBoard) or .tnd (TundraDraw),
// chosen by the name's extension (of any case). Throws files::FileError
// naming the file for an extension it does not know, a file past the readers' bounds
// (art_limits.h) or one that is not well formed; an XBIN font that is not 256 glyphs of 16
// rows is refused, as mode 3 could not show it.
// "-" reads standard input, its format told by its bytes.
// `columns`, when not 0, is the width of a .bin or an .ans whose SAUCE gives none (the
// editors' default otherwise: 160 and 80); it is 1 to MostColumns.
Drawing ReadDrawing(const std::filesystem::path& path, uint16_t columns = 0);
Drawing ParseDrawing(const ArtInput& input, uint16_t columns = 0);

// SAUCE's TFlags bit 0: iCE colours, the scene's name for bright backgrounds.
constexpr uint8_t SauceFlagIceColours = 0x01;

}  // namespace artfiles

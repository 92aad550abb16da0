// The part of a drawing a show takes, and the one line that says so when it is not the
// whole drawing: nothing is cropped, padded or dropped without a word.
//   logo    the 80x25 window from a chosen top left cell (--logo-at COLUMN,ROW); blank cells
//           on the right and below where the drawing ends inside it
//   banner  the band's rows from a chosen first row (--banner-at ROW); rows that would show
//           nothing are refused
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/command_line/show_files.h"

namespace show {

// Cells are (character, attribute) pairs, row-major, `width` a row.
struct DrawingCells {
  std::span<const uint8_t> cells;
  int width = 0, height = 0;
};

struct LogoPart {
  std::array<uint8_t, LogoBytes> cells{};
  std::string note;  // empty when the drawing is exactly the window
};

// Throws std::invalid_argument, without the file's name, for a window whose top left cell
// is outside the drawing.
LogoPart TakeLogo(const DrawingCells& drawing, command_line::LogoAt at);

struct BannerPart {
  std::vector<uint8_t> cells;  // `rows` rows of the drawing's width
  std::string note;            // empty when the drawing has exactly those rows
};

// Rows `first` to `first + rows - 1`, drawn with `font` (256 glyphs of 16 bytes). Throws
// std::invalid_argument, without the file's name, when the drawing has too few rows or all
// of them are blank: a space-like glyph or black on black, on a black background.
BannerPart TakeBannerRows(const DrawingCells& drawing, int first, int rows, const uint8_t* font);

}  // namespace show

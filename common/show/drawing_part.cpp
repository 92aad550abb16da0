#include "common/show/drawing_part.h"

#include <algorithm>
#include <stdexcept>

#include "common/artfiles/plural.h"
#include "common/show/banner_layout.h"
#include "platform/vga_mode3.h"

namespace show {
namespace {

// "column 4" or "columns 0-79": counted from 0, as --logo-at and --banner-at count.
std::string Span(int first, int last, const char* one, const char* many) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

bool ShowsNothing(uint8_t character, uint8_t attribute, const uint8_t* font) {
  // A background other than black shows (bit 7 too: a bright background with iCE colours).
  if ((attribute & 0xF0) != 0) return false;
  if ((attribute & 0x0F) == 0) return true;
  const uint8_t* glyph = font + static_cast<size_t>(character) * 16;
  return std::all_of(glyph, glyph + 16, [](uint8_t line) { return line == 0; });
}

}  // namespace

LogoPart TakeLogo(const DrawingCells& drawing, command_line::LogoAt at) {
  LogoPart part;
  for (size_t i = 0; i < part.cells.size(); i += 2) {
    part.cells[i] = BlankCharacter;
    part.cells[i + 1] = BlankAttribute;
  }
  // An empty drawing (an .ans that draws nothing) leaves the screen blank, as a shorter one
  // leaves the rows below it.
  if ((drawing.width == 0 || drawing.height == 0) && at.column == 0 && at.row == 0) {
    part.note = "the logo has no cells: blank cells fill the screen";
    return part;
  }
  if (at.column >= drawing.width || at.row >= drawing.height)
    throw std::invalid_argument(
        "the logo is " + artfiles::Count(drawing.width, "column", "columns") + " by " +
        artfiles::Count(drawing.height, "row", "rows") + "; --logo-at " +
        std::to_string(at.column) + "," + std::to_string(at.row) + " starts outside it");
  const int columns = std::min(Mode3Columns, drawing.width - at.column);
  const int rows = std::min(Mode3Rows, drawing.height - at.row);
  for (int row = 0; row < rows; ++row) {
    const size_t from = (static_cast<size_t>(at.row + row) * drawing.width + at.column) * 2;
    std::copy_n(drawing.cells.begin() + static_cast<std::ptrdiff_t>(from), columns * 2,
                part.cells.begin() + static_cast<std::ptrdiff_t>(row * Mode3Columns * 2));
  }
  const bool whole =
      at.column == 0 && at.row == 0 && columns == drawing.width && rows == drawing.height;
  const bool padded = columns < Mode3Columns || rows < Mode3Rows;
  if (whole && !padded) return part;
  part.note = "the logo takes " + Span(at.column, at.column + columns - 1, "column", "columns") +
              " of " + std::to_string(drawing.width) + " and " +
              Span(at.row, at.row + rows - 1, "row", "rows") + " of " +
              std::to_string(drawing.height);
  if (!whole) part.note += " (--logo-at COLUMN,ROW chooses)";
  if (padded) {
    std::string fill;
    if (columns < Mode3Columns) fill = Span(columns, Mode3Columns - 1, "column", "columns");
    if (rows < Mode3Rows)
      fill += (fill.empty() ? "" : " and ") + Span(rows, Mode3Rows - 1, "row", "rows");
    part.note += "; blank cells fill the screen's " + fill;
  }
  return part;
}

BannerPart TakeBannerRows(const DrawingCells& drawing, int first, int rows, const uint8_t* font) {
  if (first + rows > drawing.height) {
    const std::string has = "the banner has " + artfiles::Count(drawing.height, "row", "rows");
    if (first == 0)
      throw std::invalid_argument(has + "; the band asks for " + std::to_string(rows));
    throw std::invalid_argument(has + "; --banner-at " + std::to_string(first) + " and " +
                                artfiles::Count(rows, "band row", "band rows") + " ask for " +
                                Span(first, first + rows - 1, "row", "rows"));
  }
  BannerPart part;
  const size_t rowBytes = static_cast<size_t>(drawing.width) * 2;
  const auto from = drawing.cells.begin() + static_cast<std::ptrdiff_t>(first * rowBytes);
  part.cells.assign(from, from + static_cast<std::ptrdiff_t>(rows * rowBytes));
  bool blank = true;
  for (size_t i = 0; blank && i < part.cells.size(); i += 2)
    blank = ShowsNothing(part.cells[i], part.cells[i + 1], font);
  const std::string taken = Span(first, first + rows - 1, "row", "rows");
  if (blank)
    throw std::invalid_argument("the banner's " + taken + (rows == 1 ? " is" : " are") +
                                " blank: the band would show nothing (--banner-at ROW "
                                "chooses its first row)");
  if (drawing.height != rows)
    part.note = "the band shows the banner's " + taken + " of " + std::to_string(drawing.height) +
                " (--banner-at ROW chooses the first, --rows how many)";
  return part;
}

}  // namespace show

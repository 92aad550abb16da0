/*
 * Gathers the two drawn passes of the banner into rows of 320 cells and has the show's own banner
 * layout turn them into the bytes the program loads. One function returns those bytes, the other
 * also puts them at the start of the image.
 */
#include "tools/art/scroll_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/artfiles/plural.h"
#include "common/show/banner_layout.h"

namespace art {

namespace {

constexpr size_t CanvasLineBytes = CanvasWidth * 2;

}  // namespace

std::vector<uint8_t> LayOutScrollText(const artfiles::XBinImage& image) {
  if (image.width != BlockWidth)
    throw std::invalid_argument("the scroll text block is " +
                                artfiles::Count(image.width, "column", "columns") +
                                " wide, not 80");
  if (image.height < DrawnFirstBlockLine + DrawnBlockLines)
    throw std::invalid_argument("the scroll text block has " +
                                artfiles::Count(image.height, "line", "lines") +
                                "; the drawn banner needs lines up to " +
                                std::to_string(DrawnFirstBlockLine + DrawnBlockLines - 1));
  // The two passes side by side are the banner as drawn, 320 cells a row; laid out as any
  // show's banner of a full row, it passes once a cycle.
  std::vector<uint8_t> banner;
  banner.reserve(ScrollTextBytes);
  for (int row = 0; row < BuiltInScrollRows; ++row) {
    for (int pass = 0; pass < 2; ++pass) {
      const size_t line = DrawnFirstCanvasLine + pass * BuiltInScrollRows + row;
      const auto from = image.cells.begin() + static_cast<std::ptrdiff_t>(line * CanvasLineBytes);
      banner.insert(banner.end(), from, from + CanvasLineBytes);
    }
  }
  const auto loaded = show::LayOutBanner(banner, 2 * CanvasWidth, BuiltInScrollRows);
  return std::vector<uint8_t>(loaded.begin(), loaded.end());
}

// An image that is refused stays unchanged, since the layout throws before the copy.
void ApplyScrollLayout(artfiles::XBinImage& image) {
  const std::vector<uint8_t> loaded = LayOutScrollText(image);
  std::copy(loaded.begin(), loaded.end(), image.cells.begin());
}

}  // namespace art

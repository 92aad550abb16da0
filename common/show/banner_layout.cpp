#include "common/show/banner_layout.h"

#include <stdexcept>

#include "common/artfiles/plural.h"

namespace show {

std::array<uint8_t, ScrollTextBytes> LayOutBanner(std::span<const uint8_t> cells, int width,
                                                  int rows) {
  if (!IsScrollRowCount(rows))
    throw std::invalid_argument("the band has 1 to 3 rows, not " + std::to_string(rows));
  const int rowCells = BandRowCells(rows);
  if (width > rowCells)
    throw std::invalid_argument("the banner is " + artfiles::Count(width, "cell", "cells") +
                                " wide; a band row of " + std::to_string(rows) + " holds " +
                                std::to_string(rowCells));
  const size_t rowBytes = static_cast<size_t>(width) * 2;
  const size_t height = rowBytes == 0 ? 0 : cells.size() / rowBytes;
  if (width < 1 || height < static_cast<size_t>(rows))
    throw std::invalid_argument("the banner has " +
                                artfiles::Count(static_cast<int>(height), "row", "rows") +
                                "; the band asks for " + std::to_string(rows));
  std::array<uint8_t, ScrollTextBytes> parked{};
  for (size_t i = 0; i < parked.size(); i += 2) {
    parked[i] = BlankCharacter;
    parked[i + 1] = BlankAttribute;
  }
  // Twice in a row when it fits in half of one, as the built-in banner crosses the band.
  const int copies = width * 2 <= rowCells ? 2 : 1;
  const int copyCells = copies == 2 ? rowCells / 2 : rowCells;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* from = cells.data() + static_cast<size_t>(row) * rowBytes;
    for (int copy = 0; copy < copies; ++copy) {
      uint8_t* to = parked.data() + static_cast<size_t>(row * rowCells + copy * copyCells) * 2;
      std::copy(from, from + rowBytes, to);
    }
  }
  return parked;
}

}  // namespace show

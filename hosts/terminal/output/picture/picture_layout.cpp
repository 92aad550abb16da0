/*
 * Fits the picture into a terminal's grid: the size is found in pixels, then turned into whole
 * cells and centred. Both layouts first ask WithinAScreen, which keeps the divisors above zero and
 * the pixel products inside an int. The caller's layout is written only on success, so a refusal
 * leaves it as it was.
 */
#include "hosts/terminal/output/picture/picture_layout.h"

#include <algorithm>
#include <cstdint>

namespace terminal {

bool WithinAScreen(const CellGrid& g) {
  // In 64 bits: TIOCGWINSZ's columns times an answer's cell width can pass 2^31.
  return g.columns > 0 && g.rows > 0 && g.cellWidth > 0 && g.cellHeight > 0 &&
         g.cellWidth <= MostCellPixels && g.cellHeight <= MostCellPixels &&
         int64_t{g.columns} * g.cellWidth <= MostScreenPixels &&
         int64_t{g.rows} * g.cellHeight <= MostScreenPixels;
}

bool KittyLayout(const CellGrid& grid, PictureLayout& layout) {
  if (!WithinAScreen(grid)) return false;
  const int areaWidth = grid.columns * grid.cellWidth;
  const int areaHeight = grid.rows * grid.cellHeight;
  const int steps = std::min(areaWidth / MonitorPictureWidth, areaHeight / MonitorPictureHeight);
  int width = MonitorPictureWidth * steps, height = MonitorPictureHeight * steps;
  // Below one whole step the width follows from the tighter side. An 80x25 grid of 10x20 cells is
  // 800x500 pixels: 540 lines do not fit, so the width is min(800, 666) = 666, the height 499, and
  // the picture takes 67x25 cells from column 6.
  if (steps == 0) {
    width = std::min(areaWidth, areaHeight * 4 / 3);
    height = width * 3 / 4;
  }
  PictureLayout l;
  l.cellWidth = grid.cellWidth;
  l.cellHeight = grid.cellHeight;
  // The nearest whole cells, never more than the grid has.
  l.columns = std::min(grid.columns, (width + grid.cellWidth / 2) / grid.cellWidth);
  l.rows = std::min(grid.rows, (height + grid.cellHeight / 2) / grid.cellHeight);
  if (l.columns < 1 || l.rows < 1) return false;
  l.width = l.columns * grid.cellWidth;
  l.height = l.rows * grid.cellHeight;
  l.column = (grid.columns - l.columns) / 2;
  l.row = (grid.rows - l.rows) / 2;
  layout = l;
  return true;
}

bool SixelLayout(const CellGrid& grid, PictureLayout& layout) {
  if (!WithinAScreen(grid)) return false;
  const int areaWidth = grid.columns * grid.cellWidth;
  const int usableHeight = (grid.rows - 1) * grid.cellHeight;
  const int scale = std::min(areaWidth / Mode3PictureWidth, usableHeight / Mode3PictureHeight);
  if (scale < 1) return false;
  PictureLayout l;
  l.cellWidth = grid.cellWidth;
  l.cellHeight = grid.cellHeight;
  l.scale = scale;
  l.width = Mode3PictureWidth * scale;
  l.height = Mode3PictureHeight * scale;
  // Rounded up, so that a cell the picture only partly covers is still counted, and
  // SixelOutput::Erase clears it too.
  l.columns = (l.width + grid.cellWidth - 1) / grid.cellWidth;
  l.rows = (l.height + grid.cellHeight - 1) / grid.cellHeight;
  l.column = (areaWidth - l.width) / 2 / grid.cellWidth;
  l.row = std::min((grid.rows * grid.cellHeight - l.height) / 2 / grid.cellHeight,
                   grid.rows - 1 - l.rows);
  layout = l;
  return true;
}

}  // namespace terminal

// Where the VGA's 720x400 picture goes in a terminal that draws pictures, in whole cells.
//
// - kitty: the terminal scales an image to the cell rectangle it is placed over, so the
//   picture is shown at the VGA monitor's 4:3 shape: 720k x 540k pixels for the largest whole
//   k that fits, else the largest 4:3 rectangle that fits, rounded to whole cells and centred.
// - sixel: the terminal draws dots as they come, so the picture is 720s x 400s dots for the
//   largest whole s that fits with the bottom row left free (a picture reaching the bottom
//   row scrolls the screen); none when even 1x does not fit.
#pragma once

#include "platform/vga_mode3.h"

namespace terminal {

// The terminal's text grid and the pixels of one cell.
struct CellGrid {
  int columns = 80, rows = 25;
  int cellWidth = 0, cellHeight = 0;  // 0: unknown
};

struct PictureLayout {
  int column = 0, row = 0;    // the top-left cell, from 0
  int columns = 0, rows = 0;  // the cells it covers
  int width = 0, height = 0;  // the pixels it covers on the screen
  int scale = 1;              // sixel: dots a picture dot is drawn as, each way
  int cellWidth = 0, cellHeight = 0;
  bool operator==(const PictureLayout&) const = default;
};

// What a screen can be: 16384 pixels each way is twice an 8K monitor's width, and a cell of
// 1024 pixels is a 16K monitor showing 15 columns. An answer beyond either (CSI 6;65535;65535t)
// is no terminal's, and a picture sized by it would take the memory and the time of a
// million screens: such a grid has no known cells, and the show keeps to text.
constexpr int MostScreenPixels = 16384;
constexpr int MostCellPixels = 1024;
// Whether the grid's cells are known and the grid is no bigger than a screen.
bool WithinAScreen(const CellGrid& grid);

// False where the grid's cell size is unknown or nothing fits.
bool KittyLayout(const CellGrid& grid, PictureLayout& layout);
bool SixelLayout(const CellGrid& grid, PictureLayout& layout);

}  // namespace terminal

// How ScrollTextBlock.xb is built. The banner is drawn on a canvas 160 cells wide, which the
// block's 80-column lines show as two lines each: pass 1 (the banner's columns 0-159) on
// canvas lines 8-10, pass 2 (columns 160-319) on canvas lines 11-13, counted from 1. The
// program reads only the top: three scroll-text rows of 320 cells, each one pass-1 line
// followed by the pass-2 line of the same banner row, so that canvas lines 1-6 are copies of
// lines 8, 11, 9, 12, 10 and 13.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/artfiles/xbin.h"

namespace art {

constexpr int CanvasWidth = 160;         // cells in one canvas line
constexpr int BlockWidth = 80;           // cells in one line of the .xb
constexpr int DrawnFirstCanvasLine = 7;  // pass 1, top row (counted from 0)
constexpr int DrawnFirstBlockLine = 14;  // the same in the block's 80-cell lines
constexpr int DrawnBlockLines = 12;      // two passes of three canvas lines

// The 1920 bytes that the drawn passes of `image` lay out to. Throws std::invalid_argument
// when the image is not 80 columns wide or too short to hold the drawn passes.
std::vector<uint8_t> LayOutScrollText(const artfiles::XBinImage& image);

// Replaces the loaded part of `image` with the layout of its drawn part.
void ApplyScrollLayout(artfiles::XBinImage& image);

}  // namespace art

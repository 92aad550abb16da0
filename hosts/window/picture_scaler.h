// The mode-3 index image (720x400, or 640x400 in 8-dot cells, one palette index a dot) drawn
// into a picture of any size
// by nearest neighbour, as 32-bit ARGB pixels: no blur, each window pixel the colour of the
// one dot under its centre.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vga_mode3.h"

namespace window {

class PictureScaler {
 public:
  // A picture of w x h pixels of an index image `dots` wide.
  void Resize(int w, int h, int dots = Mode3PictureWidth);
  int dots() const { return dots_; }
  int width() const { return static_cast<int>(dotOf_.size()); }
  int height() const { return static_cast<int>(lineOf_.size()); }

  // The picture rows [first, end) that show scan lines [firstLine, endLine).
  void RowsShowing(int firstLine, int endLine, int& first, int& end) const;

  // Picture rows [first, end) from `indices` (dots() x 400) in the colours of `argb`, into
  // `pixels`, whose row 0 is picture row `first`, `pitch` bytes a row.
  void Paint(const uint8_t* indices, const uint32_t argb[16], int first, int end, uint8_t* pixels,
             int pitch) const;

 private:
  std::vector<int> dotOf_;   // per picture column: the source dot
  std::vector<int> lineOf_;  // per picture row: the source scan line
  int dots_ = Mode3PictureWidth;
};

}  // namespace window

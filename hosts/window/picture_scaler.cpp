/*
 * Scales a palette-index image through two lookup tables: Resize computes the source dot of each
 * column and source line of each row, and RowsShowing and Paint only read them. Resize must run
 * first, and again whenever the size or dot count changes.
 */
#include "hosts/window/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "render/picture_scale.h"

namespace window {

void PictureScaler::Resize(int w, int h, int dots) {
  dots_ = dots;
  // A negative size gives an empty table, and its loop below does not run.
  dotOf_.resize(static_cast<size_t>(std::max(w, 0)));
  lineOf_.resize(static_cast<size_t>(std::max(h, 0)));
  for (int x = 0; x < w; ++x) dotOf_[x] = render::SourceIndex(x, dots, w);
  for (int y = 0; y < h; ++y) lineOf_[y] = render::SourceIndex(y, Mode3PictureHeight, h);
}

void PictureScaler::RowsShowing(int firstLine, int endLine, int& first, int& end) const {
  // Binary search needs lineOf_ ascending. Lines that no row shows give first == end.
  first = static_cast<int>(std::lower_bound(lineOf_.begin(), lineOf_.end(), firstLine) -
                           lineOf_.begin());
  end =
      static_cast<int>(std::lower_bound(lineOf_.begin(), lineOf_.end(), endLine) - lineOf_.begin());
}

void PictureScaler::Paint(const uint8_t* indices, const uint32_t argb[16], int first, int end,
                          uint8_t* pixels, int pitch) const {
  const int w = width();
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
  for (int y = first; y < end; ++y) {
    uint8_t* row = pixels + static_cast<ptrdiff_t>(y - first) * pitch;
    // Neighbouring rows that show the same scan line are copies of each other.
    if (y > first && lineOf_[y] == lineOf_[y - 1]) {
      // Row `first` never gets here, because `pixels` holds nothing before it.
      std::memcpy(row, row - pitch, rowBytes);
      continue;
    }
    const uint8_t* line = indices + static_cast<ptrdiff_t>(lineOf_[y]) * dots_;
    uint32_t* out = reinterpret_cast<uint32_t*>(row);
    // The mask keeps the lookup inside argb's 16 entries.
    for (int x = 0; x < w; ++x) out[x] = argb[line[dotOf_[x]] & 0x0F];
  }
}

}  // namespace window

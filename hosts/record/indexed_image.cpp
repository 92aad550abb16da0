/*
 * Finds the box around the pixels that differ between two pictures, and widens a picture by
 * repeating pixels while fitting it to a given number of lines, in two independent functions that
 * keep no state.
 */
#include "hosts/record/indexed_image.h"

#include <algorithm>
#include <cstring>

#include "render/picture_scale.h"

namespace record {

// Both pictures must have the same size, as it is read from `after` alone.
Rect ChangedRect(const Image& before, const Image& after) {
  const int w = after.width;
  int top = 0;
  while (top < after.height && std::memcmp(before.Row(top), after.Row(top), w) == 0) ++top;
  if (top == after.height) return Rect{};
  int bottom = after.height - 1;
  while (bottom > top && std::memcmp(before.Row(bottom), after.Row(bottom), w) == 0) --bottom;
  // Starts inverted: row `top` has a difference, so it sets both, and later rows only widen the
  // box. With differences at (5,2) and (9,4), row 2 gives left and right 5, row 4 moves right to
  // 9, and the result is {5, 2, 5, 3}.
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* a = before.Row(y);
    const uint8_t* b = after.Row(y);
    int l = 0;
    while (l < left && a[l] == b[l]) ++l;
    left = std::min(left, l);
    int r = w - 1;
    while (r > right && a[r] == b[r]) --r;
    right = std::max(right, r);
  }
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

void ScaleImage(const Image& source, int scale, int lines, Image& out) {
  if (scale <= 1 && lines == source.height) {
    out = source;
    return;
  }
  // From here `out` must not be `source` itself: its size and pixels change while the source is
  // still being read.
  out.width = source.width * scale;
  out.height = lines;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  int drawn = -1;  // the source line last widened, at output line `drawnAt`
  int drawnAt = 0;
  for (int d = 0; d < lines; ++d) {
    const int y = render::SourceIndex(d, source.height, lines);
    uint8_t* to = out.Row(d);
    if (y == drawn) {
      std::memcpy(to, out.Row(drawnAt), static_cast<size_t>(out.width));
      continue;
    }
    const uint8_t* in = source.Row(y);
    // At scale 2, source pixel 3 fills bytes 6 and 7.
    for (int x = 0; x < source.width; ++x) std::memset(to + x * scale, in[x], scale);
    drawn = y;
    drawnAt = d;
  }
}

}  // namespace record

#include "hosts/record/indexed_image.h"

#include <algorithm>
#include <cstring>

namespace record {

Rect ChangedRect(const Image& before, const Image& after) {
  const int w = after.width;
  int top = 0;
  while (top < after.height && std::memcmp(before.Row(top), after.Row(top), w) == 0) ++top;
  if (top == after.height) return Rect{};
  int bottom = after.height - 1;
  while (bottom > top && std::memcmp(before.Row(bottom), after.Row(bottom), w) == 0) --bottom;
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

void ScaleImage(const Image& source, int scale, Image& out) {
  if (scale <= 1) {
    out = source;
    return;
  }
  out.width = source.width * scale;
  out.height = source.height * scale;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* in = source.Row(y);
    uint8_t* first = out.Row(y * scale);
    for (int x = 0; x < source.width; ++x) std::memset(first + x * scale, in[x], scale);
    for (int k = 1; k < scale; ++k) std::memcpy(out.Row(y * scale + k), first, out.width);
  }
}

}  // namespace record

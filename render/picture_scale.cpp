/*
 * Integer division places the picture, so an odd leftover pixel goes to the right or bottom bar.
 */
#include "render/picture_scale.h"

#include <algorithm>

namespace render {

PictureRect FitPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const int steps = std::min(width / MonitorPictureWidth, height / MonitorPictureHeight);
  int w = 0, h = 0;
  if (steps >= 1) {
    w = steps * MonitorPictureWidth;
    h = steps * MonitorPictureHeight;
  } else if (static_cast<long long>(width) * 3 <= static_cast<long long>(height) * 4) {
    w = width;
    // A 700x600 output gets 700x525 at (0, 37); the max keeps a 1-pixel width from giving height
    // 0.
    h = std::max(1, width * 3 / 4);
  } else {
    h = height;
    w = std::max(1, height * 4 / 3);
  }
  return PictureRect{(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace render

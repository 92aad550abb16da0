// Where the 720x400 mode-3 picture goes in a window or a page. A 4:3 monitor stretches the 400
// lines to the height that 720 dots take across it, so each dot is 20 wide by 27 high: the picture
// is 720x540 at its smallest whole size. Whole multiples of that keep every dot the same
// number of output pixels wide; when not even one fits, the picture takes the largest 4:3
// rectangle that does. Either way it is centred, with black bars around it.
#pragma once

#include "platform/vga_mode3.h"

namespace render {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in an output of `width` x `height` pixels (empty for an empty output).
PictureRect FitPicture(int width, int height);

// Nearest neighbour: the source dot or line whose centre the centre of destination pixel
// `d` falls on, for `source` dots shown on `destination` pixels.
constexpr int SourceIndex(int d, int source, int destination) {
  return static_cast<int>((2LL * d + 1) * source / (2LL * destination));
}

}  // namespace render

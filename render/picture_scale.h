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

// The lines a 4:3 monitor gives `lines` lines of pictures with `cellWidth`-dot cells, in
// output pixels as wide as a dot: 80 columns span the screen's width and 400 lines its
// height, so a dot is 20 wide by 3 x cellWidth high (27 for 9-dot cells, 400 -> 540; 24 for
// 8-dot cells, 400 -> 480), rounded to the nearest line.
constexpr int MonitorLines(int lines, int cellWidth) {
  return static_cast<int>((static_cast<long long>(lines) * 3 * cellWidth + 10) / 20);
}

// Nearest neighbour: the source dot or line whose centre the centre of destination pixel
// `d` falls on, for `source` dots shown on `destination` pixels.
constexpr int SourceIndex(int d, int source, int destination) {
  return static_cast<int>((2LL * d + 1) * source / (2LL * destination));
}

}  // namespace render

// A GIF read with giflib (DGifSlurp) and played: every frame drawn onto the canvas as a
// viewer does, its delay and disposal from the graphic control block, the composited canvas
// kept as a checksum.
#pragma once

#include <string>
#include <vector>

#include "render/palette.h"
#include "tests/record/frame_hash.h"

namespace record_test {

struct GifFrame {
  int x = 0, y = 0, width = 0, height = 0;
  int delayCs = 0;
  int disposal = 0;
  bool transparent = false;
  FrameHash canvas;  // the whole picture after this frame, as RGB
};

struct GifFile {
  int width = 0, height = 0;
  render::Palette colours{};
  int colourCount = 0;
  bool loops = false;  // NETSCAPE2.0 with a loop count of 0
  std::vector<GifFrame> frames;
  std::vector<uint8_t> firstCanvas;  // palette indices
};

// False, with giflib's reason in `problem`.
bool ReadGif(const std::string& path, GifFile& file, std::string& problem);

}  // namespace record_test

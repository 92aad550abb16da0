// An APNG file taken apart chunk by chunk, checked against the rules a decoder relies on:
// the signature, every chunk's CRC-32, IHDR first and IEND last, acTL before the first IDAT,
// fcTL and fdAT sequence numbers counting up from 0 without a gap, every frame inside the
// canvas, the first frame the whole canvas (when IDAT is its data), and acTL's frame count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/palette.h"

namespace record_test {

struct ApngFrame {
  uint32_t width = 0, height = 0, x = 0, y = 0;
  uint16_t delayNum = 0, delayDen = 0;
  uint8_t dispose = 0, blend = 0;
  // Milliseconds, as a decoder reads the fraction (a denominator of 0 means 100).
  double DelayMs() const { return 1000.0 * delayNum / (delayDen == 0 ? 100 : delayDen); }
};

struct ApngFile {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  render::Palette palette{};
  int paletteSize = 0;
  bool animated = false;  // acTL present
  uint32_t declaredFrames = 0, plays = 0;
  bool firstFrameIsImage = false;  // fcTL came before IDAT
  std::vector<ApngFrame> frames;
  std::vector<std::string> chunkTypes;
};

// False, with the first broken rule in `problem`.
bool ParseApng(const std::string& bytes, ApngFile& file, std::string& problem);

}  // namespace record_test

// The checksums by which the tests compare whole frames without keeping them: CRC-32 and
// Adler-32 of the frame as 8-bit RGB, the same pair read_apng.py prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/palette.h"

namespace record_test {

struct FrameHash {
  uint32_t crc = 0, adler = 0;
  friend bool operator==(const FrameHash&, const FrameHash&) = default;
};

FrameHash HashRgb(const uint8_t* rgb, size_t size);
// Palette indices, coloured with `palette`.
FrameHash HashIndices(const std::vector<uint8_t>& indices, const render::Palette& palette);

}  // namespace record_test

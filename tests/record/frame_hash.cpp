/*
 * Turns a frame into its pair of zlib checksums; the index version first expands to three RGB
 * bytes a pixel, so different indices that stand for equal colours hash alike.
 */
#include "tests/record/frame_hash.h"

#include <zlib.h>

namespace record_test {

FrameHash HashRgb(const uint8_t* rgb, size_t size) {
  FrameHash h;
  h.crc = static_cast<uint32_t>(crc32_z(crc32(0, Z_NULL, 0), rgb, size));
  h.adler = static_cast<uint32_t>(adler32_z(adler32(0, Z_NULL, 0), rgb, size));
  return h;
}

FrameHash HashIndices(const std::vector<uint8_t>& indices, const render::Palette& palette) {
  std::vector<uint8_t> rgb(indices.size() * 3);
  render::ToRgb(indices.data(), indices.size(), palette, rgb.data());
  return HashRgb(rgb.data(), rgb.size());
}

}  // namespace record_test

// Which art format a file's bytes hold, for a file with no name to tell (standard input).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "common/artfiles/font_file.h"

namespace artfiles {

enum class ArtKind { XBin, Bin, F16 };

// An XBIN by its magic "XBIN" and Ctrl-Z; a .f16 by its exact size, which no BIN has (4096
// bytes are 12.8 rows of 160 columns, and a SAUCE record would add 128); a BIN otherwise.
inline ArtKind KindOfBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 5 && std::memcmp(bytes.data(), "XBIN\x1a", 5) == 0) return ArtKind::XBin;
  if (bytes.size() == F16Bytes) return ArtKind::F16;
  return ArtKind::Bin;
}

}  // namespace artfiles

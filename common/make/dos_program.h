// A show as a DOS program: the built program image (GLOWUNP.COM) with the show's bytes
// written at the places of its constant data (GLOWUNP.places, found in the image's link),
// packed behind the unpacker as GLOWBUG.COM is. The built-in show gives GLOWBUG.COM itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/show/show.h"

namespace make {

struct DataPlace {
  std::string name;
  uint32_t offset = 0;  // from the image file's first byte
  uint32_t size = 0;
};

struct DosParts {
  std::vector<uint8_t> unpacker, image;
  std::vector<DataPlace> places;
  uint32_t memoryTop = 0x10000;
};

// The parts as the build leaves them in `folder`: UNPACKER.BIN, GLOWUNP.COM, GLOWUNP.places.
// Throws files::FileError naming a part that is missing or not what it should be.
DosParts ReadDosParts(const std::filesystem::path& folder);

// The image with the show's data at its places.
std::vector<uint8_t> ShowImage(const DosParts& parts, const show::Show& show);

// The packed .COM. Throws std::runtime_error when the pieces do not fit a segment.
std::vector<uint8_t> MakeCom(const DosParts& parts, const show::Show& show);

}  // namespace make

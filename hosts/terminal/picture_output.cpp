#include "hosts/terminal/picture_output.h"

#include <cstring>

namespace terminal {

ChangedLines CompareLines(const uint8_t* before, const uint8_t* after) {
  auto same = [&](int y) {
    return std::memcmp(before + y * PictureWidth, after + y * PictureWidth, PictureWidth) == 0;
  };
  int first = 0;
  while (first < PictureHeight && same(first)) ++first;
  if (first == PictureHeight) return {};
  int last = PictureHeight - 1;
  while (same(last)) --last;
  return {first, last - first + 1};
}

}  // namespace terminal

#include "hosts/terminal/picture_output.h"

#include <cstring>

namespace terminal {

ChangedLines CompareLines(const uint8_t* before, const uint8_t* after, int from, int lines) {
  auto same = [&](int y) {
    return std::memcmp(before + y * PictureWidth, after + y * PictureWidth, PictureWidth) == 0;
  };
  const int end = from + lines;
  int first = from;
  while (first < end && same(first)) ++first;
  if (first == end) return {};
  // Line `first` differs, so this scan needs no bound.
  int last = end - 1;
  while (same(last)) --last;
  return {first, last - first + 1};
}

}  // namespace terminal

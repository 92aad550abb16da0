/*
 * Finds how little of a changed picture has to be sent. CompareLines narrows the change to one run
 * of lines, ShiftedDots measures how much of that run merely moved left, and SendChanges picks
 * Shift or Update from the result. ColoursUsed stands apart and gathers the colours a strip needs.
 */
#include "hosts/terminal/output/picture/picture_output.h"

#include <algorithm>
#include <cstring>

namespace terminal {

void ColoursUsed(const uint8_t* picture, int width, int lines, ptrdiff_t stride, bool seen[16]) {
  for (int c = 0; c < 16; ++c) seen[c] = false;
  // Eight dots at a time, and a word like the last one (a run of background) passed over.
  for (int y = 0; y < lines; ++y) {
    const uint8_t* line = picture + y * stride;
    // Eight dots of 0-15 never make this word, so the first one is always looked at.
    uint64_t last = ~uint64_t{0};
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t word;
      std::memcpy(&word, line + x, 8);
      if (word == last) continue;
      last = word;
      for (int k = 0; k < 8; ++k) seen[line[x + k] & 0x0F] = true;
    }
    for (; x < width; ++x) seen[line[x] & 0x0F] = true;
  }
}

ChangedLines CompareLines(const uint8_t* before, const uint8_t* after, int from, int lines,
                          int width) {
  auto same = [&](int y) {
    return std::memcmp(before + y * width, after + y * width, static_cast<size_t>(width)) == 0;
  };
  const int end = from + lines;
  int first = from;
  while (first < end && same(first)) ++first;
  if (first == end) return {};
  int last = end - 1;
  while (same(last)) --last;
  return {first, last - first + 1};
}

int ShiftedDots(const uint8_t* before, const uint8_t* after, ChangedLines changed, int width,
                int by) {
  // Only ever shrinks: each line is compared over the dots all earlier lines kept, so the result
  // holds for every line.
  int kept = width - by;
  for (int y = changed.first; y < changed.first + changed.count && kept > 0; ++y) {
    const uint8_t* now = after + static_cast<ptrdiff_t>(y) * width;
    const uint8_t* was = before + static_cast<ptrdiff_t>(y) * width + by;
    if (std::memcmp(now, was, static_cast<size_t>(kept)) == 0) continue;
    int x = 0;
    for (; x + 8 <= kept; x += 8)
      if (std::memcmp(now + x, was + x, 8) != 0) break;
    while (x < kept && now[x] == was[x]) ++x;
    kept = x;
  }
  return kept;
}

void SendChanges(PictureOutput& output, const uint8_t* before, const uint8_t* after,
                 ChangedLines changed, int width, std::string& out) {
  if (changed.count == 0) return;
  if (!output.MovesDots()) {
    output.Update(after, changed.first, changed.count, out);
    return;
  }
  const int cell = width / Mode3Columns;
  const int kept = ShiftedDots(before, after, changed, width, cell);
  // At 720 dots a cell is 9, so a shift needs 684 kept dots; a clean move keeps 711.
  if (kept >= width - 4 * cell)
    output.Shift(after, changed.first, changed.count, cell, kept, out);
  else
    output.Update(after, changed.first, changed.count, out);
}

}  // namespace terminal

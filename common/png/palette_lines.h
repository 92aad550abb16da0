// A palette picture's scan lines as PNG's IDAT and fdAT carry them before deflating: each
// line after its filter type byte (0: palette pictures gain nothing from the prediction
// filters), the leftmost dot in the high bits, 1, 2 or 4 bits a dot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/png/png_chunks.h"

namespace png {

// The PNG palette entry each of the 16 colours takes, and the bits a dot that needs.
struct PaletteSlots {
  uint8_t slot[16] = {};    // colour (0-15) -> entry
  uint8_t colour[16] = {};  // entry -> colour
  int count = 0;            // entries
  int bits = 4;
};

// All 16 colours in their own order, 4 bits a dot.
PaletteSlots AllColours();
// Only the colours `used` marks, in their order: fewer colours, fewer bits a dot.
PaletteSlots OnlyColours(const bool used[16]);

// Appends the lines of `indices` (width x height, `stride` bytes a line, the low 4 bits of
// each byte the colour) in the entries of `slots`.
void AppendLines(const uint8_t* indices, int width, int height, ptrdiff_t stride,
                 const PaletteSlots& slots, Bytes& to);

// The bytes one line of `width` dots takes, its filter type byte included.
inline size_t LineBytes(int width, int bits) {
  return 1 + (static_cast<size_t>(width) * bits + 7) / 8;
}

}  // namespace png

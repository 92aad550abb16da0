/*
 * Turns lines of one-byte colour indices into packed palette lines. AllColours or OnlyColours
 * decides which entry each colour takes and how many bits a dot has; AppendLines makes the room
 * for that depth and runs the packing loop compiled for it.
 */
#include "common/png/palette_lines.h"

#include <cstring>

namespace png {

namespace {

// Every entry in `slot` must fit in Bits bits, or it would spill into the dot to its left. The
// room at `to` must hold LineBytes for each line.
template <int Bits>
void Pack(const uint8_t* indices, int width, int height, ptrdiff_t stride, const uint8_t slot[16],
          uint8_t* to) {
  constexpr int PerByte = 8 / Bits;
  // Eight dots of one colour are Bits bytes of its entry repeated: a run of background, which
  // most of a picture's lines are, costs one comparison a byte.
  uint8_t fill[16];
  // At 2 bits a dot, entry 2 gives 10101010, AAh; at 4 bits, entry 3 gives 33h.
  for (int c = 0; c < 16; ++c) {
    unsigned byte = 0;
    for (int k = 0; k < PerByte; ++k) byte = byte << Bits | slot[c];
    fill[c] = static_cast<uint8_t>(byte);
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = indices + static_cast<ptrdiff_t>(y) * stride;
    *to++ = 0;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t word;
      std::memcpy(&word, line + x, 8);
      // All eight bytes equal, so the machine's byte order does not matter. Bytes with high bits
      // set fail the test and take the slower way to the same result.
      if (word == (line[x] & 0x0F) * 0x0101010101010101ull) {
        std::memset(to, fill[line[x] & 0x0F], Bits);
        to += Bits;
        continue;
      }
      for (int b = 0; b < Bits; ++b) {
        unsigned byte = 0;
        for (int k = 0; k < PerByte; ++k)
          byte = byte << Bits | slot[line[x + b * PerByte + k] & 0x0F];
        *to++ = static_cast<uint8_t>(byte);
      }
    }
    // Whole bytes left over from the steps of eight; at 1 bit a dot there are none.
    for (; x + PerByte <= width; x += PerByte) {
      unsigned byte = 0;
      for (int k = 0; k < PerByte; ++k) byte = byte << Bits | slot[line[x + k] & 0x0F];
      *to++ = static_cast<uint8_t>(byte);
    }
    if (x < width) {
      unsigned byte = 0;
      int k = 0;
      // The last dots move up to the high bits, zeros below. With 13 dots at 2 bits, eight make
      // two bytes, four a third, and the last is shifted by 2 * 3 = 6.
      for (; x < width; ++x, ++k) byte = byte << Bits | slot[line[x] & 0x0F];
      *to++ = static_cast<uint8_t>(byte << (Bits * (PerByte - k)));
    }
  }
}

}  // namespace

PaletteSlots AllColours() {
  PaletteSlots s;
  for (int c = 0; c < 16; ++c) s.slot[c] = s.colour[c] = static_cast<uint8_t>(c);
  s.count = 16;
  s.bits = 4;
  return s;
}

PaletteSlots OnlyColours(const bool used[16]) {
  PaletteSlots s;
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    // Colours 0, 7 and 12 take entries 0, 1 and 2. An unmarked colour keeps entry 0, so the marks
    // must cover every colour in the picture.
    s.slot[c] = static_cast<uint8_t>(s.count);
    s.colour[s.count++] = static_cast<uint8_t>(c);
  }
  // PNG has no depth of 3 bits, so five colours already take 4.
  s.bits = s.count <= 2 ? 1 : s.count <= 4 ? 2 : 4;
  return s;
}

void AppendLines(const uint8_t* indices, int width, int height, ptrdiff_t stride,
                 const PaletteSlots& slots, Bytes& to) {
  const size_t at = to.size();
  to.resize(at + LineBytes(width, slots.bits) * static_cast<size_t>(height));
  // Taken after the resize, which may move the buffer.
  uint8_t* lines = to.data() + at;
  if (slots.bits == 1)
    Pack<1>(indices, width, height, stride, slots.slot, lines);
  else if (slots.bits == 2)
    Pack<2>(indices, width, height, stride, slots.slot, lines);
  else
    Pack<4>(indices, width, height, stride, slots.slot, lines);
}

}  // namespace png

#include "common/files/utf8.h"

namespace files {

char32_t DecodeUtf8(const uint8_t* at, const uint8_t* end, int& length) {
  const uint8_t lead = at[0];
  length = 1;
  if (lead < 0x80) return lead;
  // The lead byte gives the length and the least first continuation byte: what the shortest
  // form of each length starts at, and where surrogates and past-U+10FFFF begin.
  int count = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // the surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return NotUtf8;
  }
  char32_t point = lead & (0x7F >> count);
  for (int i = 1; i < count; ++i) {
    if (at + i >= end) {
      length = i;
      return NotUtf8;
    }
    const uint8_t next = at[i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      length = i;
      return NotUtf8;
    }
    point = point << 6 | (next & 0x3F);
  }
  length = count;
  return point;
}

}  // namespace files

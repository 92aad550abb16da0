// Code page 437 as scene viewers draw it: the control codes 01h-1Fh and 7Fh are the symbols
// the VGA's character generator shows for them, never control characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace terminal {

// The Unicode code point the glyph of `code` stands for; 00h, 20h and FFh are U+0020.
char32_t Cp437CodePoint(uint8_t code);

// The same as UTF-8, one to three bytes.
std::string_view Cp437Utf8(uint8_t code);

// 00h, 20h and FFh draw nothing but the background.
inline bool IsBlankGlyph(uint8_t code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

}  // namespace terminal

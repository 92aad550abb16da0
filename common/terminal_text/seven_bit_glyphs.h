// Code page 437 in 7-bit bytes, for a terminal whose character set is not UTF-8, where a
// byte 80h-9Fh would be a C1 control: ASCII as it is, letters with accents as their base
// letters, the box drawings, the shades and the other symbols of the VT100's line-drawing set
// where the terminal has them (terminfo smacs, rmacs, acsc), the nearest ASCII character where
// it has not. The blocks are no characters here: they are drawn as spaces in their colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace terminal {

struct LineDrawing {
  std::string enter, exit;
  // The terminal's 7-bit byte for each VT100 line-drawing character, 0 where it has none.
  std::array<char, 128> map{};
  bool available() const { return !enter.empty() && !exit.empty(); }
  bool operator==(const LineDrawing&) const = default;
};

// From terminfo's smacs, rmacs and acsc (pairs: the VT100's character, the terminal's).
LineDrawing LineDrawingFrom(const std::string& enter, const std::string& exit,
                            const std::string& pairs);

struct SevenBitGlyph {
  char byte;         // 20h-7Eh
  bool lineDrawing;  // to be shown in the line-drawing set
};
SevenBitGlyph SevenBitForm(uint8_t code, const LineDrawing& set);

// DBh-DFh: the full block and the half blocks.
inline bool IsBlockGlyph(uint8_t code) {
  return code >= 0xDB && code <= 0xDF;
}

}  // namespace terminal

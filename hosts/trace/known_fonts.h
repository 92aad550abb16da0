// The program's character sets by name, so that a trace can say which one the VGA holds.
#pragma once

#include <cstdint>
#include <span>

namespace trace {

struct KnownFont {
  const char* name;
  const uint8_t* glyphs;  // 256 glyphs of 16 bytes
};

std::span<const KnownFont> KnownFonts();

}  // namespace trace

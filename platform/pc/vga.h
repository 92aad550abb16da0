// The VGA as mode 3 uses it: the mode the BIOS set, character generator block 0 in plane 2
// (32-byte slots, 16 rows used), the CRTC cursor (start and end scan lines, the disable bit,
// the location) and the character height. Video memory itself lives in Memory at B800:0000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vga_mode3.h"

namespace pc {

struct Vga {
  static constexpr int GlyphSlot = 32;
  uint8_t mode = 0x03;
  uint8_t charHeight = 16;
  std::array<uint8_t, 256 * GlyphSlot> plane2{};
  uint8_t cursorStart = 13;  // CRTC 0Ah bits 0-4
  uint8_t cursorEnd = 14;    // CRTC 0Bh bits 0-4
  bool cursorDisabled = false;
  uint16_t cursorLocation = 0;  // CRTC 0Eh/0Fh: the cell the cursor stands on

  // The 16 rows of `code` as the character generator holds them.
  const uint8_t* Glyph(int code) const { return &plane2[static_cast<size_t>(code) * GlyphSlot]; }
};

}  // namespace pc

// The VGA as mode 3 uses it: the mode the BIOS set, character generator block 0 in plane 2
// (32-byte slots, 16 rows used), the CRTC cursor (start and end scan lines, the disable bit,
// the location) and the character height; the colours (the DAC and the attribute controller's
// palette map), the blink bit, the cell width and dot clock, and the ports that reach them.
// Video memory itself lives in Memory at B800:0000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vga_mode3.h"

namespace pc {

// Mode 3's palette map: colour 6 is brown through DAC register 14h, the bright eight sit at
// 38h-3Fh.
inline constexpr std::array<uint8_t, 16> Mode3AttributePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

struct Vga {
  Vga() { SetMode3Registers(); }

  static constexpr int GlyphSlot = 32;
  uint8_t mode = 0x03;
  uint8_t charHeight = 16;
  std::array<uint8_t, 256 * GlyphSlot> plane2{};
  uint8_t cursorStart = 13;  // CRTC 0Ah bits 0-4
  uint8_t cursorEnd = 14;    // CRTC 0Bh bits 0-4
  bool cursorDisabled = false;
  uint16_t cursorLocation = 0;  // CRTC 0Eh/0Fh: the cell the cursor stands on

  // The DAC: 256 registers of 6-bit R, G, B.
  std::array<uint8_t, 256 * 3> dac{};
  // The attribute controller: palette registers 00h-0Fh (a text colour's DAC register), mode
  // control 10h (bit 3 blink, bit 2 line graphics), horizontal pel panning 13h; port 3C0h
  // takes an index and then data in turn, and a read of 3DAh makes the next byte an index.
  std::array<uint8_t, 16> attributePalette{};
  uint8_t attributeMode = 0x0C;
  uint8_t pelPanning = 0x08;
  uint8_t attributeIndex = 0x20;
  bool attributeTakesData = false;
  // The sequencer (3C4h index, 3C5h data): reset 00h, clocking mode 01h (bit 0: 8-dot cells).
  uint8_t sequencerIndex = 0;
  uint8_t sequencerReset = 0x03;
  uint8_t clockingMode = 0x00;
  // The miscellaneous output register (written at 3C2h, read at 3CCh): bits 2-3 the dot
  // clock, 00 25.175 MHz, 01 28.322 MHz.
  uint8_t miscOutput = 0x67;

  // The registers and colours a mode 3 set programs.
  void SetMode3Registers();
  // IN and OUT on the VGA's ports; false for a port that is not the VGA's.
  bool ReadPort(uint16_t port, uint8_t& value);
  bool WritePort(uint16_t port, uint8_t value);

  bool Blinking() const { return (attributeMode & 0x08) != 0; }
  int CellDots() const { return (clockingMode & 0x01) != 0 ? 8 : 9; }
  // The 6-bit R, G, B each of the 16 text colours shows in, through the palette map.
  std::array<uint8_t, 48> TextColours() const;

  // The 16 rows of `code` as the character generator holds them.
  const uint8_t* Glyph(int code) const { return &plane2[static_cast<size_t>(code) * GlyphSlot]; }
};

}  // namespace pc

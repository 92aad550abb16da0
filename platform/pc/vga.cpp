/*
 * Keeps the VGA's colour, attribute, sequencer and clock registers: a mode 3 set loads them all,
 * port writes then change them a byte at a time, and the text colours are worked out from the
 * current values on demand. Port 3C0h takes index and data by turns, so a read of 3DAh must come
 * first wherever the turn is unknown. A port outside the switches returns false and changes
 * nothing.
 */
#include "platform/pc/vga.h"

namespace pc {

namespace {

// The VGA BIOS's colours for the 16-colour modes: DAC register n as the EGA's 6-bit colour n,
// bits 2, 1, 0 the strong red, green, blue (2Ah) and bits 5, 4, 3 the weak ones (15h).
uint8_t EgaLevel(int n, int strongBit) {
  // Both bits set give 2Ah + 15h = 3Fh, the six-bit maximum. Colour 14h has bits 4 and 2 set: red
  // 2Ah, green 15h, blue 0, which is brown.
  return static_cast<uint8_t>(((n >> strongBit) & 1) * 0x2A + ((n >> (strongBit + 3)) & 1) * 0x15);
}

}  // namespace

void Vga::SetMode3Registers() {
  // The loop sets registers 0-63 only; the rest stay black.
  dac.fill(0);
  for (int n = 0; n < 64; ++n) {
    dac[static_cast<size_t>(n) * 3] = EgaLevel(n, 2);
    dac[static_cast<size_t>(n) * 3 + 1] = EgaLevel(n, 1);
    dac[static_cast<size_t>(n) * 3 + 2] = EgaLevel(n, 0);
  }
  attributePalette = Mode3AttributePalette;
  attributeMode = 0x0C;
  pelPanning = 0x08;
  attributeIndex = 0x20;
  attributeTakesData = false;
  sequencerIndex = 0;
  sequencerReset = 0x03;
  clockingMode = 0x00;
  miscOutput = 0x67;
}

std::array<uint8_t, 48> Vga::TextColours() const {
  std::array<uint8_t, 48> colours{};
  // Colour 6 under the mode 3 map goes through 14h to dac[60] to dac[62].
  for (size_t i = 0; i < 16; ++i)
    for (size_t c = 0; c < 3; ++c)
      colours[i * 3 + c] = dac[static_cast<size_t>(attributePalette[i] & 0x3F) * 3 + c] & 0x3F;
  return colours;
}

bool Vga::ReadPort(uint16_t port, uint8_t& value) {
  switch (port) {
    case 0x3C1:
      // Masking with 1Fh drops bit 5, so index 30h reads the mode control just as 10h does.
      value = attributeIndex < 0x10             ? attributePalette[attributeIndex]
              : (attributeIndex & 0x1F) == 0x10 ? attributeMode
              : (attributeIndex & 0x1F) == 0x13 ? pelPanning
                                                : 0x00;
      return true;
    case 0x3C4:
      value = sequencerIndex;
      return true;
    case 0x3C5:
      value = sequencerIndex == 0x00   ? sequencerReset
              : sequencerIndex == 0x01 ? clockingMode
                                       : 0x00;
      return true;
    case 0x3CC:
      value = miscOutput;
      return true;
    case 0x3DA:
      // Neither in retrace nor blanking; the read sets the attribute controller to an index.
      attributeTakesData = false;
      value = 0x00;
      return true;
    default:
      return false;
  }
}

bool Vga::WritePort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C0:
      if (!attributeTakesData) {
        attributeIndex = value & 0x3F;
      } else if ((attributeIndex & 0x1F) < 0x10) {
        attributePalette[attributeIndex & 0x0F] = value & 0x3F;
      } else if ((attributeIndex & 0x1F) == 0x10) {
        attributeMode = value;
      } else if ((attributeIndex & 0x1F) == 0x13) {
        pelPanning = value & 0x0F;
      }
      // The turn passes even when the index selects no register held here, which keeps index and
      // data in step.
      attributeTakesData = !attributeTakesData;
      return true;
    case 0x3C2:
      miscOutput = value;
      return true;
    case 0x3C4:
      sequencerIndex = value & 0x07;
      return true;
    case 0x3C5:
      if (sequencerIndex == 0x00) sequencerReset = value & 0x03;
      if (sequencerIndex == 0x01) clockingMode = value;
      return true;
    default:
      return false;
  }
}

}  // namespace pc

// The colours of the palette indices: the VGA's sixteen DAC entries, 6 bits a component,
// and the conversion of an index image to 8-bit RGB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace render {

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 16>;

// The DAC's 6-bit value as 8 bits: the top bits repeated below, so 15h, 2Ah and 3Fh become
// 55h, AAh and FFh.
constexpr uint8_t Expand6(uint8_t v) {
  return static_cast<uint8_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
}

// The BIOS's sixteen DAC entries for the text colours, 6 bits a component.
extern const uint8_t DefaultDac[48];

// The sixteen colours of the BIOS's default palette in 8-bit RGB.
const Palette& DefaultPalette();

// A palette from 16 triples of 6-bit DAC values (r, g, b), as an XBIN file stores it.
Palette PaletteFromDac(const uint8_t dac[48]);

// Index image to packed RGB, 3 bytes a dot.
void ToRgb(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgb);
// Index image to 4 bytes a dot in the order R, G, B, A (alpha FFh), as a canvas's ImageData
// holds them.
void ToRgba(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgba);
// Index image to 32-bit 0xAARRGGBB words (alpha FFh), SDL's ARGB8888.
void ToArgb(const uint8_t* indices, size_t count, const Palette& palette, uint32_t* argb);

}  // namespace render

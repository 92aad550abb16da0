/*
 * Turns 6-bit DAC triples into a palette of 8-bit colours, then maps index images through it into
 * three pixel layouts. The converters write to the caller's buffer, which must hold count pixels
 * of the chosen layout.
 */
#include "render/palette.h"

namespace render {

const uint8_t DefaultDac[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x2A, 0x00, 0x00, 0x2A, 0x2A, 0x2A, 0x00, 0x00, 0x2A,
    0x00, 0x2A, 0x2A, 0x15, 0x00, 0x2A, 0x2A, 0x2A, 0x15, 0x15, 0x15, 0x15, 0x15, 0x3F, 0x15, 0x3F,
    0x15, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x3F, 0x3F, 0x3F,
};

const Palette& DefaultPalette() {
  // Built on the first call; the returned reference stays valid for later callers.
  static const Palette palette = PaletteFromDac(DefaultDac);
  return palette;
}

Palette PaletteFromDac(const uint8_t dac[48]) {
  Palette palette{};
  for (int i = 0; i < 16; ++i) {
    palette[i] = Rgb{Expand6(dac[3 * i]), Expand6(dac[3 * i + 1]), Expand6(dac[3 * i + 2])};
  }
  return palette;
}

void ToRgb(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgb) {
  for (size_t i = 0; i < count; ++i) {
    // The mask keeps the lookup inside the sixteen entries: an index of 1Fh reads entry 15.
    const Rgb& c = palette[indices[i] & 0x0F];
    rgb[3 * i] = c.r;
    rgb[3 * i + 1] = c.g;
    rgb[3 * i + 2] = c.b;
  }
}

void ToRgba(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgba) {
  for (size_t i = 0; i < count; ++i) {
    const Rgb& c = palette[indices[i] & 0x0F];
    rgba[4 * i] = c.r;
    rgba[4 * i + 1] = c.g;
    rgba[4 * i + 2] = c.b;
    rgba[4 * i + 3] = 0xFF;
  }
}

void ToArgb(const uint8_t* indices, size_t count, const Palette& palette, uint32_t* argb) {
  // Packing the sixteen colours once leaves a single lookup per dot. Red AAh, green 55h, blue 00h
  // gives FFAA5500h.
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    words[i] =
        0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  }
  for (size_t i = 0; i < count; ++i) argb[i] = words[indices[i] & 0x0F];
}

}  // namespace render

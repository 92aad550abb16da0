/*
 * Repacks 16-row glyphs and a 16-colour palette into the byte layouts the console's ioctls read,
 * without calling the console itself.
 */
#include "hosts/terminal/output/console/console_font.h"

#include "common/terminal_text/colour_model.h"

namespace terminal {

std::vector<uint8_t> ConsoleGlyphs(const uint8_t* glyphs, int stride, int width) {
  const int rowBytes = ConsoleRowBytes(width);
  // The zero fill matters: the loop writes only rows 0 to 15 of each 32-row slot.
  std::vector<uint8_t> data(static_cast<size_t>(256 * ConsoleGlyphSlotRows * rowBytes), 0);
  for (int code = 0; code < 256; ++code) {
    const bool lineGraphics = code >= 0xC0 && code <= 0xDF;
    for (int row = 0; row < 16; ++row) {
      const uint8_t dots = glyphs[code * stride + row];
      // At 9 dots a row takes 2 bytes, so row 7 of code C4h starts at (196 * 32 + 7) * 2 = 12558.
      uint8_t* out = &data[static_cast<size_t>((code * ConsoleGlyphSlotRows + row) * rowBytes)];
      out[0] = dots;
      // The ninth dot is the high bit of the row's second byte.
      if (width == 9 && lineGraphics && (dots & 1) != 0) out[1] = 0x80;
    }
  }
  return data;
}

ColourMap VgaColourMap() {
  return ColourMapOf(render::DefaultPalette());
}

ColourMap ColourMapOf(const render::Palette& palette) {
  ColourMap map{};
  for (int vga = 0; vga < 16; ++vga) {
    const Rgb c = palette[static_cast<size_t>(vga)];
    // VGA colour 1 gives entry 4, so its red, green and blue fill bytes 12 to 14.
    const int entry = AnsiColour(vga);
    map[static_cast<size_t>(3 * entry)] = c.r;
    map[static_cast<size_t>(3 * entry + 1)] = c.g;
    map[static_cast<size_t>(3 * entry + 2)] = c.b;
  }
  return map;
}

}  // namespace terminal

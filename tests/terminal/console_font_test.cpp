// The character set and colours in the Linux console's shapes: the VGA's ninth-dot rule at
// 9 dots, 32-row slots, and the colour map in ANSI order.
#include "hosts/terminal/output/console/console_font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using terminal::ConsoleGlyphs;
using terminal::ConsoleGlyphSlotRows;

// Every glyph's rows alternate between both edge dots set and only the rightmost: the ninth
// dot shows wherever the eighth is set and the rule applies.
std::vector<uint8_t> EdgeFont() {
  std::vector<uint8_t> font(256 * 16);
  for (int g = 0; g < 256; ++g)
    for (int row = 0; row < 16; ++row) font[g * 16 + row] = row % 2 == 0 ? 0x81 : 0x01;
  return font;
}

TEST(ConsoleFont, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
  const std::vector<uint8_t> font = EdgeFont();
  const std::vector<uint8_t> nine = ConsoleGlyphs(font.data(), 16, 9);
  ASSERT_EQ(nine.size(), 256u * ConsoleGlyphSlotRows * 2);
  struct Case {
    int code;
    bool ninth;
  };
  // The edges of the range, and codes on either side (B0h-BFh are shades, not lines).
  for (const Case c :
       {Case{0x00, false}, Case{0xB0, false}, Case{0xBF, false}, Case{0xC0, true}, Case{0xC4, true},
        Case{0xDB, true}, Case{0xDF, true}, Case{0xE0, false}, Case{0xFF, false}}) {
    for (int row = 0; row < ConsoleGlyphSlotRows; ++row) {
      const uint8_t* r = &nine[static_cast<size_t>((c.code * ConsoleGlyphSlotRows + row) * 2)];
      const uint8_t first = row < 16 ? font[c.code * 16 + row] : 0;
      EXPECT_EQ(r[0], first) << "code " << c.code << " row " << row;
      EXPECT_EQ(r[1], c.ninth && row < 16 ? 0x80 : 0x00) << "code " << c.code << " row " << row;
    }
  }
}

TEST(ConsoleFont, EightDotsAreTheGlyphsInSlots) {
  std::vector<uint8_t> plane(256 * 32, 0);
  for (int g = 0; g < 256; ++g)
    for (int row = 0; row < 16; ++row) plane[g * 32 + row] = static_cast<uint8_t>(g ^ row);
  const std::vector<uint8_t> eight = ConsoleGlyphs(plane.data(), 32, 8);
  EXPECT_EQ(eight, plane);
}

TEST(ConsoleFont, ColourMapIsInAnsiOrder) {
  const terminal::ColourMap map = terminal::VgaColourMap();
  struct Case {
    int entry;
    uint8_t r, g, b;
  };
  // ANSI red (1) is VGA 4, ANSI yellow (3) the VGA's brown (6), ANSI blue (4) VGA 1.
  for (const Case c :
       {Case{0, 0, 0, 0}, Case{1, 0xAA, 0, 0}, Case{3, 0xAA, 0x55, 0}, Case{4, 0, 0, 0xAA},
        Case{7, 0xAA, 0xAA, 0xAA}, Case{8, 0x55, 0x55, 0x55}, Case{11, 0xFF, 0xFF, 0x55},
        Case{12, 0x55, 0x55, 0xFF}, Case{15, 0xFF, 0xFF, 0xFF}}) {
    EXPECT_EQ(map[3 * c.entry], c.r) << c.entry;
    EXPECT_EQ(map[3 * c.entry + 1], c.g) << c.entry;
    EXPECT_EQ(map[3 * c.entry + 2], c.b) << c.entry;
  }
}

}  // namespace

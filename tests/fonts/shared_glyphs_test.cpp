// What both character sets must agree on: their size, the seventeen glyphs the drawings are
// built from, and the blank and solid cells.
#include <gtest/gtest.h>

#include <set>

#include "tests/fonts/font_files.h"

namespace {

using font_files::Font;
using font_files::ReadAsset;

// The glyphs the logo and the banner are drawn with, which must look the same under either
// set: blanks, heart and diamond, full stop, shades, single vertical line, blocks, dots.
const std::set<int> kSharedCodes = {0x00, 0x03, 0x04, 0x20, 0x2E, 0xB0, 0xB1, 0xB2, 0xB3,
                                    0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xF9, 0xFA, 0xFF};

TEST(FontFiles, EachSetIs256GlyphsOf16Rows) {
  EXPECT_EQ(ReadAsset("TextFont.f16").size(), 4096u);
  EXPECT_EQ(ReadAsset("TitleFont.f16").size(), 4096u);
}

TEST(FontFiles, SeventeenGlyphsAreSharedAndTheOther239Differ) {
  const Font text = ReadAsset("TextFont.f16");
  const Font title = ReadAsset("TitleFont.f16");
  ASSERT_EQ(text.size(), 4096u);
  ASSERT_EQ(title.size(), 4096u);
  int differing = 0;
  for (int code = 0; code < 256; ++code) {
    const bool same = std::equal(text.begin() + 16 * code, text.begin() + 16 * code + 16,
                                 title.begin() + 16 * code);
    EXPECT_EQ(same, kSharedCodes.count(code) == 1) << "code " << std::hex << code;
    differing += !same;
  }
  EXPECT_EQ(differing, 239);
}

struct CellCase {
  const char* font;
  int code;
  uint8_t everyRow;
};

class UniformGlyph : public testing::TestWithParam<CellCase> {};

// The band's blank cells and the logo's blank rows look alike only if the space and its
// neighbours are blank in both sets; the logo's solid cells need a solid full block.
TEST_P(UniformGlyph, EveryRowIsTheSame) {
  const Font font = ReadAsset(GetParam().font);
  ASSERT_EQ(font.size(), 4096u);
  for (int row = 0; row < 16; ++row)
    EXPECT_EQ(font[16 * GetParam().code + row], GetParam().everyRow) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    BlankAndSolid, UniformGlyph,
    testing::Values(CellCase{"TextFont.f16", 0x00, 0x00}, CellCase{"TextFont.f16", 0x20, 0x00},
                    CellCase{"TextFont.f16", 0xFF, 0x00}, CellCase{"TextFont.f16", 0xDB, 0xFF},
                    CellCase{"TitleFont.f16", 0x00, 0x00}, CellCase{"TitleFont.f16", 0x20, 0x00},
                    CellCase{"TitleFont.f16", 0xFF, 0x00}, CellCase{"TitleFont.f16", 0xDB, 0xFF}));

}  // namespace

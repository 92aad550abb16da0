// TextFont's ordinary shapes, measured on the VGA BIOS's glyphs.
#include <gtest/gtest.h>

#include "tests/fonts/font_files.h"

namespace {

using font_files::FirstRow;
using font_files::Font;
using font_files::LastRow;
using font_files::LitColumns;
using font_files::LitRows;
using font_files::ReadAsset;

// Both rows are inclusive and count from 0 at the top of the cell; characters with the same two
// limits share a case.
struct HeightCase {
  const char* characters;
  int firstRow;
  int lastRow;
};

class TextFontHeights : public testing::TestWithParam<HeightCase> {};

TEST_P(TextFontHeights, CharactersSpanTheirRows) {
  const Font font = ReadAsset("TextFont.f16");
  // FirstRow and LastRow index the vector unchecked, so a file of the wrong size has to end the
  // test here.
  ASSERT_EQ(font.size(), 4096u);
  for (const char* c = GetParam().characters; *c; ++c) {
    EXPECT_EQ(FirstRow(font, *c), GetParam().firstRow) << "'" << *c << "'";
    EXPECT_EQ(LastRow(font, *c), GetParam().lastRow) << "'" << *c << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, TextFontHeights,
                         testing::Values(HeightCase{"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", 2, 11},
                                         HeightCase{"Q", 2, 13},              // the tail
                                         HeightCase{"acemnorsuvwxz", 5, 11},  // x-height
                                         HeightCase{"bdfhklit", 2, 11},       // ascenders and dots
                                         HeightCase{"gpqy", 5, 14},
                                         HeightCase{"j", 2, 14}));  // descenders

TEST(TextFont, LetterStrokesAreTwoPixelsWide) {
  const Font font = ReadAsset("TextFont.f16");
  ASSERT_EQ(font.size(), 4096u);
  const auto runs =
      font_files::ShortRuns(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  // The product keeps the ratio in integers: 10 one-pixel runs call for at least 91 two-pixel
  // ones. Runs of three or more are in neither count, and a set with no short runs at all fails,
  // as 0 is not above 0.
  EXPECT_GT(runs.two, 9 * runs.one) << runs.one << " one-pixel runs, " << runs.two << " two";
}

TEST(TextFont, BoxDrawingLines) {
  const Font font = ReadAsset("TextFont.f16");
  ASSERT_EQ(font.size(), 4096u);
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(LitColumns(font, 0xB3, row), (std::set<int>{3, 4})) << "single vertical " << row;
    EXPECT_EQ(LitColumns(font, 0xBA, row), (std::set<int>{2, 3, 5, 6})) << "double " << row;
  }
  for (int col = 0; col < 8; ++col) {
    EXPECT_EQ(LitRows(font, 0xC4, col), (std::set<int>{7})) << "single across " << col;
    EXPECT_EQ(LitRows(font, 0xCD, col), (std::set<int>{5, 7})) << "double across " << col;
  }
}

// Editors draw the same shape as an upper half block or, colours swapped, a lower one: the
// two must be each other's complement for the halves to meet without a step (the VGA's split
// is after row 6).
TEST(TextFont, HalfBlocksAreEachOthersComplement) {
  const Font font = ReadAsset("TextFont.f16");
  ASSERT_EQ(font.size(), 4096u);
  for (int row = 0; row < 16; ++row) {
    const uint8_t upper = font[16 * 0xDF + row], lower = font[16 * 0xDC + row];
    EXPECT_EQ(upper, row < 7 ? 0xFF : 0x00) << "upper half, row " << row;
    EXPECT_EQ(lower, static_cast<uint8_t>(~upper)) << "lower half, row " << row;
  }
}

}  // namespace

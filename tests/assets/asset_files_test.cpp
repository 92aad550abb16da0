// The art files as artists open them, and what the program embeds from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "assets/assets.h"
#include "common/artfiles/font_file.h"
#include "common/artfiles/xbin.h"
#include "tests/assets/art_cells.h"

namespace {

// Checks that the font files, the sets compiled into the program and the set inside each drawing
// agree. The first test compares the font files with the embedded sets, the second the font in
// each drawing with the title font file, and the third works on the embedded arrays alone. A set
// is 256 glyphs of 16 bytes in code order, so code 0xDB begins at byte 3504.
const uint8_t* Glyph(const uint8_t* font, int code) {
  return font + 16 * code;
}

TEST(AssetFiles, TheEmbeddedSetsAreTheFontFiles) {
  const artfiles::F16Font title = artfiles::ReadF16(art_cells::AssetFile("fonts/TitleFont.f16"));
  const artfiles::F16Font text = artfiles::ReadF16(art_cells::AssetFile("fonts/TextFont.f16"));
  EXPECT_TRUE(std::equal(title.begin(), title.end(), TitleFont));
  EXPECT_TRUE(std::equal(text.begin(), text.end(), TextFont));
}

TEST(AssetFiles, DrawingsCarryTheTitleSetAndTheirSauce) {
  const artfiles::F16Font title = artfiles::ReadF16(art_cells::AssetFile("fonts/TitleFont.f16"));
  std::string group;
  for (const char* name : {"LogoBlock.xb", "ScrollTextBlock.xb"}) {
    SCOPED_TRACE(name);
    const artfiles::XBinImage image = artfiles::ReadXBin(art_cells::AssetFile(name));
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 100);
    EXPECT_EQ(image.fontHeight, 16);
    // The form with both ends also compares the lengths, so a drawing without a font fails here
    // instead of being read past its end.
    EXPECT_TRUE(std::equal(title.begin(), title.end(), image.font.begin(), image.font.end()))
        << "put the current set in with: glowbug-art font " << name << " fonts/TitleFont.f16";
    EXPECT_FALSE(image.nonBlink) << "the program runs with blinking on";
    // Stops the test if there is no record, since the next line dereferences it.
    ASSERT_TRUE(image.sauce);
    const artfiles::SauceRecord& sauce = *image.sauce;
    EXPECT_FALSE(sauce.title.empty());
    EXPECT_EQ(sauce.author, "EJ");
    EXPECT_FALSE(sauce.group.empty());
    // The first drawing sets the group that the second must match.
    if (group.empty()) group = sauce.group;
    EXPECT_EQ(sauce.group, group);
    ASSERT_EQ(sauce.date.size(), 8u);
    EXPECT_TRUE(std::all_of(sauce.date.begin(), sauce.date.end(), ::isdigit)) << sauce.date;
    EXPECT_EQ(sauce.dataType, artfiles::SauceDataXBin);
    EXPECT_EQ(sauce.fileType, 0);
    EXPECT_EQ(sauce.tInfo1, 80);
    EXPECT_EQ(sauce.tInfo2, 100);
  }
}

// The drawings show while the title set is in force and must look as they were drawn: their
// building blocks keep their shapes in both sets, and blank cells stay blank.
TEST(AssetFiles, TheDrawingsLookTheSameInBothSetsButForTheirLetters) {
  for (int code : {0x00, 0x20, 0xFF}) {
    for (int row = 0; row < 16; ++row) {
      EXPECT_EQ(Glyph(TitleFont, code)[row], 0) << std::hex << "code " << code;
      EXPECT_EQ(Glyph(TextFont, code)[row], 0) << std::hex << "code " << code;
    }
  }
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(Glyph(TitleFont, 0xDB)[row], 0xFF);
    EXPECT_EQ(Glyph(TextFont, 0xDB)[row], 0xFF);
  }
  std::set<int> used;
  // Cells are pairs of character and attribute, so a step of 2 collects the character codes alone.
  for (int i = 0; i < LogoBytes; i += 2) used.insert(LogoBlock[i]);
  for (int i = 0; i < ScrollTextBytes; i += 2) used.insert(ScrollTextBlock[i]);
  for (int code : used) {
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    // Letters and code 0xFE may differ between the sets; the rest must match in all 16 rows.
    if (letter || code == 0xFE) continue;
    EXPECT_TRUE(
        std::equal(Glyph(TitleFont, code), Glyph(TitleFont, code) + 16, Glyph(TextFont, code)))
        << std::hex << "code " << code << " looks different under the title set";
  }
}

}  // namespace

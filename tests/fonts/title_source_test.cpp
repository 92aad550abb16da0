// TitleFont is drawn in a text file; the raw set beside it must be that drawing.
#include <gtest/gtest.h>

#include "tests/fonts/font_files.h"

namespace {

TEST(TitleFontSource, TextDrawingAgreesWithRawSet) {
  const std::vector<uint8_t> text = font_files::ReadAsset("TitleFont.txt");
  std::string error;
  const font_files::Font drawn =
      font_files::ParseFontText(std::string(text.begin(), text.end()), &error);
  ASSERT_EQ(drawn.size(), 4096u) << error;
  const font_files::Font raw = font_files::ReadAsset("TitleFont.f16");
  ASSERT_EQ(raw.size(), 4096u);
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < 16; ++row) {
      EXPECT_EQ(drawn[16 * code + row], raw[16 * code + row])
          << "glyph " << std::hex << code << " row " << std::dec << row;
    }
  }
}

}  // namespace

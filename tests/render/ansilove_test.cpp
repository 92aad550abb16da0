// Our 8-dot picture against ansilove's rendering of the same XBIN file, dot for dot by colour.
// ansilove draws XBIN with the file's embedded font and palette, 8 dots a cell; it is another
// program's reading of the same rules, so a disagreement shows a fault in one of the two.
// ansilove (4.1) has no blinking: it draws attribute bit 7 of an XBIN as a bright background
// whether or not the file sets the non-blink flag, so the files here set it and our picture
// is drawn without blink.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/artfiles/xbin.h"
#include "common/png/png_reader.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/render/render_fixtures.h"

namespace {

bool HaveAnsilove() {
  return std::system("command -v ansilove >/dev/null 2>&1") == 0;
}

std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

// The default DAC, and one of our own in which no two entries are alike and the order is
// not the BIOS's, so that a renderer ignoring the file's palette cannot pass.
constexpr uint8_t DefaultDac[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x2A, 0x00, 0x00, 0x2A, 0x2A, 0x2A, 0x00, 0x00, 0x2A,
    0x00, 0x2A, 0x2A, 0x15, 0x00, 0x2A, 0x2A, 0x2A, 0x15, 0x15, 0x15, 0x15, 0x15, 0x3F, 0x15, 0x3F,
    0x15, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x3F, 0x3F, 0x3F,
};

std::array<uint8_t, 48> WarmDac() {
  std::array<uint8_t, 48> dac{};
  for (int i = 0; i < 16; ++i) {
    dac[3 * i] = static_cast<uint8_t>(0x3F - 3 * i);
    dac[3 * i + 1] = static_cast<uint8_t>((i * 11) % 64);
    dac[3 * i + 2] = static_cast<uint8_t>(i * 4 + 1);
  }
  return dac;
}

// Draws the XBIN file `in` (read as `image`) both ways and counts the dots whose colours
// differ, naming the first few.
int DifferingDots(const std::string& in, const artfiles::XBinImage& image,
                  const std::string& name) {
  const std::string theirs = OutPath("ansilove-" + name + ".png");
  std::remove(theirs.c_str());
  const std::string command = "ansilove -q -o '" + theirs + "' '" + in + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << name << ": " << command << " failed";
    return -1;
  }
  png::RgbImage picture;
  std::string error;
  if (!png::ReadPngRgb(theirs, picture, error)) {
    ADD_FAILURE() << error;
    return -1;
  }

  render::TextScreen screen;
  screen.cells = image.cells.data();
  screen.columns = image.width;
  screen.rows = image.height;
  screen.font = render::Glyphs{image.font.data(), 16};
  screen.cursor.hidden = true;
  screen.cellWidth = 8;
  screen.blink = !image.nonBlink;
  const int width = render::ImageWidth(screen), height = render::ImageHeight(screen);
  if (picture.width != width || picture.height != height) {
    ADD_FAILURE() << name << ": ansilove drew " << picture.width << " x " << picture.height
                  << ", we draw " << width << " x " << height;
    return -1;
  }
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  render::Rasterize(screen, indices.data(), width);
  std::vector<uint8_t> ours(indices.size() * 3);
  render::ToRgb(indices.data(), indices.size(), render::PaletteFromDac(image.palette->data()),
                ours.data());

  int differing = 0;
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t* a = &ours[3 * i];
    const uint8_t* b = &picture.rgb[3 * i];
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
    if (++differing <= 5) {
      const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      ADD_FAILURE() << name << ": dot (" << x << ", " << y << ") in cell (" << x / 8 << ", "
                    << y / 16 << "): ours " << int{a[0]} << "," << int{a[1]} << "," << int{a[2]}
                    << ", ansilove's " << int{b[0]} << "," << int{b[1]} << "," << int{b[2]};
    }
  }
  if (differing != 0) ADD_FAILURE() << name << ": see ansilove's picture " << theirs;
  return differing;
}

TEST(Ansilove, SameXbinSameDots) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const auto font = render_test::PatternFont();
  const auto warm = WarmDac();
  struct Case {
    const char* name;
    const uint8_t* dac;
  } const cases[] = {{"default-palette", DefaultDac}, {"own-palette", warm.data()}};
  for (const Case& c : cases) {
    artfiles::XBinImage image;
    image.width = 80;
    image.height = 25;
    image.nonBlink = true;
    image.palette.emplace();
    std::copy_n(c.dac, 48, image.palette->begin());
    image.font.assign(font.begin(), font.end());
    image.cells = render_test::PatternScreen();
    const std::string in = OutPath(std::string("ansilove-") + c.name + ".xb");
    artfiles::WriteXBin(in, image);
    EXPECT_EQ(DifferingDots(in, image, c.name), 0) << c.name;
  }
}

// The program's own drawings, whole (80 x 100), with the character set they embed.
TEST(Ansilove, TheArtFilesLookTheSame) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  for (const char* file : {"LogoBlock.xb", "ScrollTextBlock.xb"}) {
    const std::string in = std::string(GLOWBUG_ASSETS_DIR) + "/" + file;
    const artfiles::XBinImage image = artfiles::ReadXBin(in);
    ASSERT_TRUE(image.palette.has_value()) << file;
    ASSERT_EQ(image.font.size(), 4096u) << file;
    EXPECT_EQ(DifferingDots(in, image, file), 0) << file;
  }
}

}  // namespace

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

#include "render/palette.h"
#include "render/png_image.h"
#include "render/rasterizer.h"
#include "tests/render/render_fixtures.h"
#include "tests/render/xbin_fixture.h"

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

struct Case {
  const char* name;
  const uint8_t* dac;
  bool nonBlink;
};

TEST(Ansilove, SameXbinSameDots) {
  if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
  const auto font = render_test::PatternFont();
  const auto warm = WarmDac();
  const Case cases[] = {
      {"default-palette", DefaultDac, true},
      {"own-palette-bright-backgrounds", warm.data(), true},
  };
  for (const Case& c : cases) {
    render_test::XbinPicture xbin;
    xbin.cells = render_test::PatternScreen();
    xbin.font = font.data();
    xbin.dac = c.dac;
    xbin.nonBlink = c.nonBlink;
    const std::string in = OutPath(std::string("ansilove-") + c.name + ".xb");
    const std::string theirs = in + ".png";
    ASSERT_TRUE(render_test::WriteXbin(in, xbin)) << in;
    std::remove(theirs.c_str());
    const std::string command = "ansilove -q -o '" + theirs + "' '" + in + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    render::RgbImage image;
    std::string error;
    ASSERT_TRUE(render::ReadPngRgb(theirs, image, error)) << error;

    render::TextScreen screen;
    screen.cells = xbin.cells.data();
    screen.font = render::Glyphs{font.data(), 16};
    screen.cursor.hidden = true;
    screen.cellWidth = 8;
    screen.blink = !c.nonBlink;
    ASSERT_EQ(image.width, render::ImageWidth(screen)) << c.name;
    ASSERT_EQ(image.height, render::ImageHeight(screen)) << c.name;
    std::vector<uint8_t> indices(640 * 400);
    render::Rasterize(screen, indices.data(), 640);
    std::vector<uint8_t> ours(indices.size() * 3);
    render::ToRgb(indices.data(), indices.size(), render::PaletteFromDac(c.dac), ours.data());

    int differing = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const size_t at = (static_cast<size_t>(y) * 640 + x) * 3;
        if (ours[at] == image.rgb[at] && ours[at + 1] == image.rgb[at + 1] &&
            ours[at + 2] == image.rgb[at + 2]) {
          continue;
        }
        if (++differing <= 5) {
          ADD_FAILURE() << c.name << ": dot (" << x << ", " << y << ") cell (" << x / 8 << ", "
                        << y / 16 << "): ours " << int{ours[at]} << "," << int{ours[at + 1]} << ","
                        << int{ours[at + 2]} << ", ansilove " << int{image.rgb[at]} << ","
                        << int{image.rgb[at + 1]} << "," << int{image.rgb[at + 2]};
        }
      }
    }
    EXPECT_EQ(differing, 0) << c.name << ": dots that differ; ansilove's picture is " << theirs;
  }
}

}  // namespace

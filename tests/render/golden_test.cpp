// Whole 9-dot pictures of a fixed screen, known by their fingerprints. A change of any dot
// changes the fingerprint; the pictures are written next to the test so that a changed one
// can be looked at before its new fingerprint is taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/png/palette_png.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/render/render_fixtures.h"

namespace {

struct Golden {
  const char* name;
  render::Phases phases;
  bool blink;
  uint64_t fingerprint;
};

const Golden Goldens[] = {
    {"text-phase", {true, true}, true, 0x982aa7dc62273ea5ull},
    {"off-phase", {false, false}, true, 0x76ce81d2d9022c2bull},
    {"bright-backgrounds", {false, true}, false, 0x0fb1d564f0192425ull},
};

TEST(Golden, NineDotPicturesOfAFixedScreen) {
  const auto font = render_test::PatternFont();
  const auto cells = render_test::PatternScreen();
  for (const Golden& g : Goldens) {
    render::TextScreen screen;
    screen.cells = cells.data();
    screen.font = render::Glyphs{font.data(), 16};
    screen.cursor = render::Cursor{22, 70, 6, 9, false};
    screen.phases = g.phases;
    screen.blink = g.blink;
    screen.cellWidth = 9;
    std::vector<uint8_t> pixels(720 * 400);
    render::Rasterize(screen, pixels.data(), 720);
    const std::string path = std::string(GLOWBUG_RENDER_TEST_OUT) + "/golden-" + g.name + ".png";
    std::string error;
    EXPECT_TRUE(png::WritePalettePng(path, pixels.data(), 720, 400, 720, render::DefaultPalette(),
                                     1, error))
        << error;
    const uint64_t fingerprint = render_test::Fingerprint(pixels);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(fingerprint));
    EXPECT_EQ(fingerprint, g.fingerprint) << g.name << ": fingerprint " << hex << ", see " << path;
  }
}

}  // namespace

// The software PC's display as the rasterizer reads it: the page at B800:0000, the glyphs in
// plane 2's 32-byte slots, the CRTC cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/machine.h"
#include "render/screen_snapshot.h"
#include "tests/render/render_fixtures.h"

namespace {

std::vector<uint8_t> Picture(const render::TextScreen& screen) {
  std::vector<uint8_t> pixels(static_cast<size_t>(render::ImageWidth(screen)) * 400);
  render::Rasterize(screen, pixels.data(), render::ImageWidth(screen));
  return pixels;
}

TEST(MachineScreen, DrawsThePageWithTheLoadedGlyphsAndTheCursor) {
  const auto font = render_test::PatternFont();
  pc::Config config;
  config.romFont = font.data();
  pc::Machine machine(config);
  const auto cells = render_test::PatternScreen();
  for (int i = 0; i < 4000; ++i) {
    machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(i)}, cells[i]);
  }
  machine.vga().cursorStart = 2;
  machine.vga().cursorEnd = 11;
  machine.vga().cursorLocation = 22 * 80 + 70;

  // The same screen said directly: the glyphs packed, the cursor by row and column.
  render::TextScreen expected;
  expected.cells = cells.data();
  expected.font = render::Glyphs{font.data(), 16};
  expected.cursor = render::Cursor{22, 70, 2, 11, false};
  for (int cellWidth : {8, 9}) {
    for (render::Phases phases : {render::Phases{true, true}, render::Phases{false, false}}) {
      expected.cellWidth = cellWidth;
      expected.phases = phases;
      EXPECT_EQ(Picture(render::ScreenSnapshot::Of(machine).Text(phases, cellWidth)),
                Picture(expected))
          << cellWidth << " dots, text phase " << phases.text;
    }
  }
  machine.vga().cursorDisabled = true;
  expected.cursor.hidden = true;
  expected.cellWidth = 9;
  expected.phases = {true, true};
  EXPECT_EQ(Picture(render::ScreenSnapshot::Of(machine).Text({true, true})), Picture(expected))
      << "hidden";
}

}  // namespace

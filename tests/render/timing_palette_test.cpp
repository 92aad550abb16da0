// The DAC colours and the blink timing of a VGA.
#include <gtest/gtest.h>

#include <vector>

#include "render/palette.h"
#include "render/rasterizer.h"

namespace {

// Checks how six-bit DAC levels become palette colours, how palette indices become RGB, ARGB and
// RGBA pixels, and how a time in microseconds becomes blink phases. The palette tests go from
// single levels to a whole palette and then to pixels looked up in it. The timing tests go from
// time to frame number, then to the text and cursor phases that change on frame boundaries.
TEST(Palette, SixBitValuesBecomeEightBitsByRepeatingTheirTop) {
  struct Case {
    uint8_t dac, full;
  } const cases[] = {{0x00, 0x00}, {0x15, 0x55}, {0x2A, 0xAA}, {0x3F, 0xFF},
                     {0x01, 0x04}, {0x20, 0x82}, {0x7F, 0xFF}};
  // 0x20 shifted left by two is 0x80, and its top two bits fill the bottom: 0x82. 0x7F gives the
  // same as 0x3F, so bits above the sixth must not leak in.
  for (const Case& c : cases) EXPECT_EQ(int{render::Expand6(c.dac)}, int{c.full}) << int{c.dac};
}

TEST(Palette, DefaultColoursAreTheBiosOnes) {
  using render::Rgb;
  const render::Palette& p = render::DefaultPalette();
  EXPECT_EQ(p[0], (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(p[1], (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(p[6], (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
  EXPECT_EQ(p[7], (Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(p[8], (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(p[9], (Rgb{0x55, 0x55, 0xFF}));
  EXPECT_EQ(p[12], (Rgb{0xFF, 0x55, 0x55}));
  EXPECT_EQ(p[15], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(Palette, FileDacIsReadAsRedGreenBlueTriples) {
  uint8_t dac[48] = {};
  // Entry 5 starts at byte 15; a different level in each channel exposes swapped channels.
  dac[3 * 5 + 0] = 0x3F;
  dac[3 * 5 + 1] = 0x15;
  dac[3 * 5 + 2] = 0x01;
  const render::Palette p = render::PaletteFromDac(dac);
  EXPECT_EQ(p[5], (render::Rgb{0xFF, 0x55, 0x04}));
  EXPECT_EQ(p[4], (render::Rgb{0, 0, 0}));

  const uint8_t indices[] = {5, 0, 0x15};  // only the low four bits index the palette
  uint8_t rgb[9];
  render::ToRgb(indices, 3, p, rgb);
  EXPECT_EQ(rgb[0], 0xFF);
  EXPECT_EQ(rgb[1], 0x55);
  EXPECT_EQ(rgb[2], 0x04);
  EXPECT_EQ(rgb[6], 0xFF);
  uint32_t argb[3];
  render::ToArgb(indices, 3, p, argb);
  // Alpha is the top byte of the word, then red, green and blue; index 0 is opaque black, not
  // transparent.
  EXPECT_EQ(argb[0], 0xFFFF5504u);
  EXPECT_EQ(argb[1], 0xFF000000u);
  uint8_t rgba[12];
  render::ToRgba(indices, 3, p, rgba);
  EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 12)),
            (std::vector<uint8_t>{0xFF, 0x55, 0x04, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0x55, 0x04, 0xFF}));
}

// Frame n of 70.087 Hz begins at n * 1e6 / 70.087 us: frame 8 at 114143.8, frame 16 at
// 228287.6, frame 24 at 342431.3, frame 32 at 456575.1.
TEST(BlinkTiming, TextBlinksEvery16FramesAndTheCursorEvery8) {
  struct Case {
    uint64_t us;
    uint64_t frame;
    bool text, cursor;
  } const cases[] = {
      {0, 0, true, true},
      {114143, 7, true, true},
      {114144, 8, true, false},
      {228287, 15, true, false},
      {228288, 16, false, true},
      {342431, 23, false, true},
      {342432, 24, false, false},
      {456575, 31, false, false},
      {456576, 32, true, true},
      {1000000, 70, true, true},
      {3600000000ull, 252313, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render::FrameAt(c.us), c.frame) << c.us << " us";
    const render::Phases p = render::PhasesAt(c.us);
    EXPECT_EQ(p.text, c.text) << c.us << " us";
    EXPECT_EQ(p.cursor, c.cursor) << c.us << " us";
  }
}

TEST(BlinkTiming, FrameStartsAndPhaseChangesFallOnFrameBoundaries) {
  // Start times are whole microseconds rounded up: frame 8 begins at 114143.8, so its start is
  // 114144 and 114143 still belongs to frame 7.
  for (uint64_t frame : {0ull, 1ull, 7ull, 8ull, 70ull, 70087ull, 252313ull, 1000003ull}) {
    const uint64_t start = render::FrameStart(frame);
    EXPECT_EQ(render::FrameAt(start), frame);
    // Frame 0 starts at 0, where the unsigned start - 1 would wrap.
    if (frame > 0) {
      EXPECT_EQ(render::FrameAt(start - 1), frame - 1);
    }
  }
  struct Case {
    uint64_t us, next;
  } const cases[] = {
      {0, 114144}, {114143, 114144}, {114144, 228288}, {228287, 228288}, {456575, 456576}};
  for (const Case& c : cases) {
    // The result is strictly later than the time given: 114144, itself a change, yields 228288.
    EXPECT_EQ(render::NextPhaseChange(c.us), c.next) << c.us << " us";
    const render::Phases before = render::PhasesAt(c.next - 1), after = render::PhasesAt(c.next);
    // One phase is enough: at 114144 only the cursor changes, at 228288 both do.
    EXPECT_TRUE(before.text != after.text || before.cursor != after.cursor) << c.us << " us";
  }
}

}  // namespace

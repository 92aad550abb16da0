// The CTerm output through a model of CTerm (cterm_model.h): what it shows is the VGA's
// picture with 8-dot cells, pixel for pixel, at every wait of the show and in both blink
// phases, drawn in the character set the program has in force (the title set in the show,
// the VGA's ordinary set at the credits, never CTerm's own font 0) and in the colours the
// DAC shows, iCE colours while the VGA's blink is off; no bright state stays behind; pages of every
// glyph and attribute, control codes among them, with and without iCE colours; and at the end every
// mode and font 0 back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/show/show.h"
#include "hosts/terminal/output/cterm/cterm_screen.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/virtual_clock_host.h"
#include "tests/support/case_name.h"
#include "tests/terminal/cterm_model.h"

namespace {

using terminal::CtermLook;
using terminal::CtermScreen;
using terminal_fixtures::CtermModel;
using terminal_fixtures::PictureMismatch;

bool SelectedFontIs(const CtermModel& model, const uint8_t* glyphs) {
  const uint8_t* font = model.Font(model.selectedFont());
  return font != nullptr && std::memcmp(font, glyphs, 4096) == 0;
}

// What the end leaves: font 0 and every mode as CTerm starts, no sticky bit set.
void ExpectModesBack(const CtermModel& model) {
  EXPECT_EQ(model.selectedFont(), 0);
  EXPECT_TRUE(model.wrap());
  EXPECT_FALSE(model.doorway());
  EXPECT_FALSE(model.iceColours());
  EXPECT_FALSE(model.blinkStopped());
  EXPECT_FALSE(model.paletteChanged());
  EXPECT_FALSE(model.bold());
  EXPECT_FALSE(model.blinkBit());
}

// The show as the program gives it (blinking, the BIOS's colours) and in a look of its own:
// iCE colours (the VGA's blink off for the show), a palette of its own in the DAC, both.
struct ShowCase {
  const char* name;
  uint8_t look;
};

class CtermShow : public testing::TestWithParam<ShowCase> {};

std::array<uint8_t, 48> OwnColours() {
  std::array<uint8_t, 48> colours{};
  for (size_t i = 0; i < 16; ++i) {
    colours[3 * i] = static_cast<uint8_t>(4 * i);
    colours[3 * i + 1] = static_cast<uint8_t>(63 - 4 * i);
    colours[3 * i + 2] = static_cast<uint8_t>((23 * i) % 64);
  }
  return colours;
}

TEST_P(CtermShow, EveryWaitIsTheVgasPictureInTheProgramsOwnCharacterSetsAndColours) {
  const ShowCase& c = GetParam();
  show::Show show = show::BuiltInShow();
  show.look[0] = c.look;
  const std::array<uint8_t, 48> own = OwnColours();
  if ((c.look & LookPalette) != 0) std::copy(own.begin(), own.end(), show.look.begin() + 1);
  pc::Config config;
  config.port60 = 0x9C;
  pc::Machine machine(show::ShowConfig(show, config));
  CtermScreen screen(CtermLook{}, 80, 25);
  CtermModel model;
  std::string all;
  int waits = 0, inTitleSet = 0, inOwnColours = 0, inIceColours = 0;
  bool stop = false;
  pc::VirtualClockHost host(60'000'000, [&](pc::Machine& m, uint32_t) {
    if (stop) return;
    std::string out;
    screen.Present(m, out);
    all += out;
    model.Feed(out);
    ++waits;
    const bool ice = !m.vga().Blinking();
    EXPECT_EQ(model.iceColours(), ice) << "at " << m.Now() / 1000 << " ms";
    const std::string mismatch = PictureMismatch(model, m, ice);
    if (!mismatch.empty()) {
      ADD_FAILURE() << "at " << m.Now() / 1000 << " ms: " << mismatch;
      stop = true;
    }
    if (SelectedFontIs(model, TitleFont)) ++inTitleSet;
    if (m.vga().TextColours() == own) ++inOwnColours;
    if (ice) ++inIceColours;
  });
  pc::QueueKeyPress(machine, pc::When{3000}, 0x39);
  ASSERT_TRUE(host.Run(machine, RunProcess).has_value());
  // The credits come after the last wait, as the host shows them, in mode 3's look again.
  std::string out;
  screen.Present(machine, out);
  all += out;
  model.Feed(out);
  EXPECT_EQ(PictureMismatch(model, machine, false), "");
  EXPECT_TRUE(SelectedFontIs(model, TextFont)) << "the credits are not in the VGA's own set";
  EXPECT_FALSE(model.iceColours());
  EXPECT_FALSE(model.paletteChanged());
  EXPECT_GE(model.selectedFont(), terminal::FirstFreeFontSlot);
  EXPECT_GT(waits, 100);
  // The logo, the band and the wipe are all drawn in the title set, and in the show's look.
  EXPECT_GT(inTitleSet, 100);
  EXPECT_EQ(inOwnColours > 100, (c.look & LookPalette) != 0);
  EXPECT_EQ(inIceColours > 100, (c.look & LookIceColours) != 0);
  EXPECT_EQ(all.find("\x1b[?33;35h") != std::string::npos, (c.look & LookIceColours) != 0)
      << "iCE colours asked for a show with none, or not for one with them";
  EXPECT_EQ(all.find("\x1b]4;") != std::string::npos, (c.look & LookPalette) != 0);

  out.clear();
  screen.Remove(out);
  model.Feed(out);
  ExpectModesBack(model);
  EXPECT_EQ(model.unknown(), 0) << model.firstUnknown();
  EXPECT_EQ(model.badFonts(), 0);
  EXPECT_EQ(model.scrolled(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cterm, CtermShow,
    testing::Values(ShowCase{"as_the_program_gives_it", 0}, ShowCase{"ice_colours", LookIceColours},
                    ShowCase{"own_palette", LookPalette},
                    ShowCase{"ice_colours_and_own_palette", LookIceColours | LookPalette}),
    testing_support::CaseName<ShowCase>);

// A page of every glyph (control codes among them) in attributes that turn the sticky bits on
// and off from cell to cell, then the same page shifted: every pen change there is.
struct PageCase {
  const char* name;
  bool iceColours;
  int attributeStep;
};

class CtermPages : public testing::TestWithParam<PageCase> {};

TEST_P(CtermPages, ShowEveryGlyphAndAttributeAndLeaveNoBrightStateBehind) {
  const PageCase& c = GetParam();
  pc::Config config;
  pc::Machine machine(config);
  machine.Attach();
  // iCE colours are the VGA's blink off, which the output follows.
  if (c.iceColours) machine.vga().attributeMode &= static_cast<uint8_t>(~0x08);
  for (int g = 0; g < 256; ++g)
    std::memcpy(&machine.vga().plane2[static_cast<size_t>(g) * pc::Vga::GlyphSlot],
                TitleFont + 16 * g, 16);
  CtermScreen screen(CtermLook{c.iceColours}, 80, 25);
  CtermModel model;
  std::string all;
  for (int shift : {0, 1, 37, 200}) {
    for (uint16_t i = 0; i < 2000; ++i) {
      machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i)},
                             static_cast<uint8_t>(i + shift));
      machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i + 1)},
                             static_cast<uint8_t>(i * c.attributeStep + shift));
    }
    std::string out;
    screen.Present(machine, out);
    all += out;
    model.Feed(out);
    EXPECT_EQ(PictureMismatch(model, machine, c.iceColours), "") << "page shifted by " << shift;
  }
  EXPECT_TRUE(SelectedFontIs(model, TitleFont));
  EXPECT_EQ(all.find("\x1b[?33;35h") != std::string::npos, c.iceColours);
  EXPECT_EQ(model.unknown(), 0) << model.firstUnknown();
  std::string out;
  screen.Remove(out);
  model.Feed(out);
  ExpectModesBack(model);
}

INSTANTIATE_TEST_SUITE_P(Cterm, CtermPages,
                         testing::Values(PageCase{"blink_bit_blinks_each_attribute", false, 1},
                                         PageCase{"blink_bit_blinks_attributes_apart", false, 73},
                                         PageCase{"ice_colours_each_attribute", true, 1},
                                         PageCase{"ice_colours_attributes_apart", true, 73}),
                         testing_support::CaseName<PageCase>);

}  // namespace

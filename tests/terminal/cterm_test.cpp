// The CTerm output through a model of CTerm (cterm_model.h): what it shows is the VGA's
// picture with 8-dot cells, pixel for pixel, at every wait of the show and in both blink
// phases, drawn in the character set the program has in force (the title set in the show,
// the VGA's ordinary set at the credits, never CTerm's own font 0); no bright state stays
// behind; pages of every glyph and attribute, control codes among them, with and without iCE
// colours; and at the end every mode and font 0 back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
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
  EXPECT_FALSE(model.bold());
  EXPECT_FALSE(model.blinkBit());
}

TEST(CtermShow, EveryWaitIsTheVgasPictureInTheProgramsOwnCharacterSets) {
  pc::Config config;
  config.port60 = 0x9C;
  pc::Machine machine(config);
  CtermScreen screen(CtermLook{}, 80, 25);
  CtermModel model;
  std::string all;
  int waits = 0, inTitleSet = 0;
  bool stop = false;
  pc::VirtualClockHost host(60'000'000, [&](pc::Machine& m, uint32_t) {
    if (stop) return;
    std::string out;
    screen.Present(m, out);
    all += out;
    model.Feed(out);
    ++waits;
    const std::string mismatch = PictureMismatch(model, m, false);
    if (!mismatch.empty()) {
      ADD_FAILURE() << "at " << m.Now() / 1000 << " ms: " << mismatch;
      stop = true;
    }
    if (SelectedFontIs(model, TitleFont)) ++inTitleSet;
  });
  pc::QueueKeyPress(machine, pc::When{3000}, 0x39);
  ASSERT_TRUE(host.Run(machine, RunProcess).has_value());
  // The credits come after the last wait, as the host shows them.
  std::string out;
  screen.Present(machine, out);
  all += out;
  model.Feed(out);
  EXPECT_EQ(PictureMismatch(model, machine, false), "");
  EXPECT_TRUE(SelectedFontIs(model, TextFont)) << "the credits are not in the VGA's own set";
  EXPECT_GE(model.selectedFont(), terminal::FirstFreeFontSlot);
  EXPECT_GT(waits, 100);
  // The logo, the band and the wipe are all drawn in the title set.
  EXPECT_GT(inTitleSet, 100);
  EXPECT_EQ(all.find("\x1b[?33h"), std::string::npos) << "iCE colours asked for a show with none";

  out.clear();
  screen.Remove(out);
  model.Feed(out);
  ExpectModesBack(model);
  EXPECT_EQ(model.unknown(), 0) << model.firstUnknown();
  EXPECT_EQ(model.badFonts(), 0);
  EXPECT_EQ(model.scrolled(), 0);
}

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
  EXPECT_EQ(all.find("\x1b[?33h") != std::string::npos, c.iceColours);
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

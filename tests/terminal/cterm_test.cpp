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
#include "render/screen_snapshot.h"
#include "tests/support/case_name.h"
#include "tests/terminal/cterm_model.h"

namespace {

using terminal::CtermLook;
using terminal::CtermScreen;
using terminal_fixtures::CtermModel;

constexpr int Width = 640, Height = 400;

// CTerm's own font 0 is not the VGA's: the model knows only that its space is blank, and
// draws every other glyph of it as a solid block, which no picture of the show has there.
std::vector<uint8_t> FontZeroStandIn() {
  std::vector<uint8_t> glyphs(4096, 0xFF);
  std::memset(&glyphs[16 * 0x20], 0, 16);
  return glyphs;
}

// The model's screen as the rasterizer draws cells: each cell in its own slot's glyphs.
std::vector<uint8_t> ModelPicture(const CtermModel& model, const render::Cursor& cursor,
                                  render::Phases phases, bool iceColours) {
  std::vector<uint8_t> page(render::ScreenBytes);
  for (int r = 0; r < CtermModel::Rows; ++r)
    for (int c = 0; c < CtermModel::Columns; ++c) {
      const CtermModel::Cell& cell = model.At(r, c);
      page[2 * (r * 80 + c)] = cell.glyph;
      page[2 * (r * 80 + c) + 1] = model.Attribute(cell);
    }
  static const std::vector<uint8_t> standIn = FontZeroStandIn();
  std::vector<uint8_t> picture(Width * Height), slotPicture(Width * Height);
  std::vector<int> drawn;
  for (int r = 0; r < CtermModel::Rows; ++r)
    for (int c = 0; c < CtermModel::Columns; ++c) {
      const int font = model.At(r, c).font;
      bool have = false;
      for (int f : drawn) have |= f == font;
      if (have) continue;
      drawn.push_back(font);
      render::TextScreen text;
      text.cells = page.data();
      text.font.data = model.Font(font) != nullptr ? model.Font(font) : standIn.data();
      text.font.stride = 16;
      text.cursor = cursor;
      text.cursor.row = model.row();
      text.cursor.column = model.column();
      text.cursor.hidden = !model.cursorVisible();
      text.phases = phases;
      text.cellWidth = 8;
      text.blink = !iceColours;
      render::Rasterize(text, slotPicture.data(), Width);
      for (int rr = 0; rr < CtermModel::Rows; ++rr)
        for (int cc = 0; cc < CtermModel::Columns; ++cc) {
          if (model.At(rr, cc).font != font) continue;
          for (int line = 0; line < 16; ++line)
            std::memcpy(&picture[(rr * 16 + line) * Width + cc * 8],
                        &slotPicture[(rr * 16 + line) * Width + cc * 8], 8);
        }
    }
  return picture;
}

std::vector<uint8_t> MachinePicture(const pc::Machine& machine, render::Phases phases,
                                    bool iceColours) {
  const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(machine);
  render::TextScreen text = snapshot.Text(phases, 8);
  text.blink = !iceColours;
  std::vector<uint8_t> picture(Width * Height);
  render::Rasterize(text, picture.data(), Width);
  return picture;
}

// Empty when the model shows the machine's picture in both blink phases; else where not.
std::string Mismatch(const CtermModel& model, const pc::Machine& machine, bool iceColours) {
  const render::Cursor cursor = render::ScreenSnapshot::Of(machine).cursor;
  for (const bool on : {true, false}) {
    const render::Phases phases{on, on};
    const std::vector<uint8_t> want = MachinePicture(machine, phases, iceColours);
    const std::vector<uint8_t> got = ModelPicture(model, cursor, phases, iceColours);
    for (int i = 0; i < Width * Height; ++i)
      if (want[i] != got[i]) {
        const int row = i / Width / 16, column = i % Width / 8;
        const CtermModel::Cell& cell = model.At(row, column);
        return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
               (on ? "" : " (blink off)") + ": the machine has glyph " +
               std::to_string(machine.TextPage()[2 * (row * 80 + column)]) + " attribute " +
               std::to_string(machine.TextPage()[2 * (row * 80 + column) + 1]) + ", CTerm glyph " +
               std::to_string(cell.glyph) + " attribute " + std::to_string(model.Attribute(cell)) +
               " font " + std::to_string(cell.font);
      }
  }
  return "";
}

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
    const std::string mismatch = Mismatch(model, m, false);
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
  EXPECT_EQ(Mismatch(model, machine, false), "");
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
    EXPECT_EQ(Mismatch(model, machine, c.iceColours), "") << "page shifted by " << shift;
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

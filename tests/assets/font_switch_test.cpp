// The two character-set loaders on a software PC of this process: what reaches the VGA,
// what the BIOS is handed, and what the load undoes.
#include "loader/font_switch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "loader/ctrl_c_exit.h"
#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

namespace {

// What the program asked of the machine, in order: INT n with its registers, and console
// calls.
struct Call {
  enum Kind { Int, TextColour, OtherConsole } kind;
  uint8_t vector = 0;
  Registers regs{};
};

class Recorder final : public pc::Tap {
 public:
  std::vector<Call> calls;
  void Interrupt(const pc::Machine&, uint8_t vector, const Registers& in) override {
    calls.push_back({Call::Int, vector, in});
  }
  void Console(const pc::Machine&, uint8_t operation, const char*, uint16_t, uint8_t) override {
    calls.push_back({operation == ConsoleTextColor ? Call::TextColour : Call::OtherConsole});
  }
};

// A start-up character set unlike both of the program's, so that a code the load missed
// shows.
std::array<uint8_t, 4096> RomFont() {
  std::array<uint8_t, 4096> font{};
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(0xA5 ^ i);
  return font;
}

class FontSwitch : public testing::Test {
 protected:
  FontSwitch() : machine_(MakeConfig()) {
    machine_.Attach();
    machine_.SetTap(&recorder_);
    TextAttr = 0x07;
  }
  pc::Config MakeConfig() {
    pc::Config config;
    config.romFont = rom_.data();
    return config;
  }
  // The first code whose 16 rows in block 0 differ from `font`, or -1; the slot's rows 16-31
  // must stay empty for a 16-row set.
  int FirstWrongCode(const uint8_t* font) const {
    for (int code = 0; code < 256; ++code) {
      const uint8_t* slot = machine_.vga().Glyph(code);
      if (std::memcmp(slot, font + 16 * code, 16) != 0) return code;
      for (int row = 16; row < pc::Vga::GlyphSlot; ++row)
        if (slot[row] != 0) return code;
    }
    return -1;
  }
  std::vector<Call> Interrupts(uint8_t vector) const {
    std::vector<Call> out;
    for (const Call& call : recorder_.calls)
      if (call.kind == Call::Int && call.vector == vector) out.push_back(call);
    return out;
  }

  std::array<uint8_t, 4096> rom_ = RomFont();
  Recorder recorder_;
  pc::Machine machine_;
};

TEST_F(FontSwitch, EveryCodeTakesItsShapeFromTheLoadedSet) {
  ASSERT_EQ(FirstWrongCode(rom_.data()), -1) << "the machine starts with its own set";
  LoadTitleFont();
  EXPECT_EQ(FirstWrongCode(TitleFont), -1);
  LoadTextFont();
  EXPECT_EQ(FirstWrongCode(TextFont), -1);
  LoadTitleFont();
  EXPECT_EQ(FirstWrongCode(TitleFont), -1);
}

TEST_F(FontSwitch, TheBiosIsHandedTheWholeSetAtItsOwnAddress) {
  LoadTitleFont();
  LoadTextFont();
  const std::vector<Call> loads = Interrupts(0x10);
  ASSERT_EQ(loads.size(), 2u);
  const FarPtr title = FarAddressOf(TitleFont, FontBytes);
  const FarPtr text = FarAddressOf(TextFont, FontBytes);
  const FarPtr expected[] = {title, text};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "LoadTitleFont" : "LoadTextFont");
    const Registers& r = loads[i].regs;
    EXPECT_EQ(r.AX, 0x1110);  // AH 11h character generator, AL 10h load and adjust
    EXPECT_EQ(r.BX, 0x1000);  // BH 16 bytes a glyph, BL block 0
    EXPECT_EQ(r.CX, 256);
    EXPECT_EQ(r.DX, 0);
    EXPECT_EQ(r.ES, expected[i].Segment);
    EXPECT_EQ(r.BP, expected[i].Offset);
  }
  // FontRegs is the set the call used: what the BIOS handed back stays in it.
  EXPECT_EQ(FontRegs.ES, text.Segment);
  EXPECT_EQ(FontRegs.BP, text.Offset);
}

TEST_F(FontSwitch, TextColourIsSetBeforeTheLoad) {
  LoadTitleFont();
  LoadTextFont();
  ASSERT_EQ(recorder_.calls.size(), 4u);
  EXPECT_EQ(recorder_.calls[0].kind, Call::TextColour);
  EXPECT_EQ(recorder_.calls[1].kind, Call::Int);
  EXPECT_EQ(recorder_.calls[2].kind, Call::TextColour);
  EXPECT_EQ(recorder_.calls[3].kind, Call::Int);
}

TEST_F(FontSwitch, TwoLoadsInARowLeaveWhatOneLeaves) {
  TextAttr = 0x1F;
  LoadTitleFont();
  const pc::CursorState cursor = machine_.Cursor();
  const uint8_t attribute = TextAttr;
  const std::vector<uint8_t> bda(machine_.memory().Ram() + 0x400, machine_.memory().Ram() + 0x500);
  const std::vector<uint8_t> page(machine_.TextPage(), machine_.TextPage() + 4000);
  LoadTitleFont();
  EXPECT_EQ(FirstWrongCode(TitleFont), -1);
  EXPECT_EQ(TextAttr, attribute);
  EXPECT_EQ(machine_.Cursor().start, cursor.start);
  EXPECT_EQ(machine_.Cursor().end, cursor.end);
  EXPECT_EQ(machine_.Cursor().hidden, cursor.hidden);
  EXPECT_EQ(std::vector<uint8_t>(machine_.memory().Ram() + 0x400, machine_.memory().Ram() + 0x500),
            bda);
  EXPECT_EQ(std::vector<uint8_t>(machine_.TextPage(), machine_.TextPage() + 4000), page);
}

TEST_F(FontSwitch, ALoadLeavesTheScreenAndItsLayout) {
  const std::vector<uint8_t> page(machine_.TextPage(), machine_.TextPage() + 8000);
  LoadTitleFont();
  EXPECT_EQ(std::vector<uint8_t>(machine_.TextPage(), machine_.TextPage() + 8000), page);
  EXPECT_EQ(machine_.vga().charHeight, 16);
  EXPECT_EQ(machine_.memory().Read(FarPtr{BiosDataSegment, 0x84}), 24) << "25 rows";
}

TEST_F(FontSwitch, ACursorHiddenBeforeALoadIsShownAfterIt) {
  const struct {
    const char* name;
    void (*load)();
  } loaders[] = {{"LoadTitleFont", LoadTitleFont}, {"LoadTextFont", LoadTextFont}};
  for (const auto& loader : loaders) {
    SCOPED_TRACE(loader.name);
    CursorOff();
    ASSERT_TRUE(machine_.Cursor().hidden);
    loader.load();
    EXPECT_FALSE(machine_.Cursor().hidden);
    EXPECT_LE(machine_.Cursor().start, machine_.Cursor().end);
  }
}

// What a Ctrl-C end puts back, by where the run stopped: the ordinary set only if the
// hand-drawn one is in force, the cursor only if the program hid it, the load first because
// it may reset the shape. What the program never changed stays the user's: the ROM set here.
struct StoppedRun {
  const char* name;
  std::vector<void (*)()> steps;
  std::vector<uint16_t> videoCalls;  // AX of each INT 10h of the end, in order
  bool textFontAfter;
};

class CtrlCEnd : public FontSwitch, public testing::WithParamInterface<StoppedRun> {};

TEST_P(CtrlCEnd, PutsBackOnlyWhatTheRunChanged) {
  TitleFontInForce = 0;
  CursorHidden = 0;
  for (void (*step)() : GetParam().steps) step();
  recorder_.calls.clear();
  RestoreDisplayForPrompt();
  std::vector<uint16_t> video;
  for (const Call& call : Interrupts(0x10)) video.push_back(call.regs.AX);
  EXPECT_EQ(video, GetParam().videoCalls);
  EXPECT_FALSE(machine_.Cursor().hidden);
  EXPECT_EQ(FirstWrongCode(GetParam().textFontAfter ? TextFont : rom_.data()), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CtrlCEnd,
    testing::Values(
        // Start-up, the guard and the first clear: nothing of the display changed yet.
        StoppedRun{"BeforeTheTitleSet", {}, {}, false},
        StoppedRun{"TitleSetCursorShown", {LoadTitleFont}, {0x1110}, true},
        // The show and the wipe.
        StoppedRun{"TitleSetCursorHidden", {LoadTitleFont, CursorOff}, {0x1110, 0x0100}, true},
        // The credits being written.
        StoppedRun{"TextSetCursorHidden",
                   {LoadTitleFont, CursorOff, LoadTextFont, CursorOff},
                   {0x0100},
                   true},
        // The end's own requests.
        StoppedRun{"TextSetCursorShown",
                   {LoadTitleFont, CursorOff, LoadTextFont, CursorOff, CursorOn},
                   {},
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

// The text colour of the loaders, by the attribute it finds.
TEST_F(FontSwitch, TextAttributeAfterALoad) {
  const struct {
    uint8_t before, after;
  } table[] = {
      {0x07, 0x07},  // the usual prompt
      {0x1F, 0x17},  // the background stays, the foreground becomes light grey
      {0x0F, 0x07},  // bright goes
      {0x8F, 0x07},  // blink goes
      {0x70, 0x70},  // light grey on light grey would hide the credits: black on light grey
      {0x77, 0x70}, {0x4E, 0x47},
  };
  for (const auto& row : table) {
    for (void (*load)() : {LoadTitleFont, LoadTextFont}) {
      TextAttr = row.before;
      load();
      EXPECT_EQ(TextAttr, row.after) << std::hex << "from " << int(row.before);
    }
  }
}

}  // namespace

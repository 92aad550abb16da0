// The terminal session fed byte streams as terminals send them: a table of terminals (their
// environment, size and answers, at once, in parts or late) against the output chosen, what
// --verbose says of it, and the first frames of the show read back as each terminal reads
// them: libvterm for text, the sixel and PNG readers for pictures, the CTerm model for CTerm.
#include "hosts/terminal/session/show_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/virtual_clock_host.h"
#include "tests/support/case_name.h"
#include "tests/terminal/cterm_model.h"
#include "tests/terminal/picture_codecs.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using terminal::GraphicsMode;
using terminal::ShowSession;

constexpr const char* CtermAnswer = "\x1b[=67;84;101;114;109;1;332c";

struct TerminalCase {
  const char* name;
  const char* term;
  terminal::TerminalSize size;
  // One answer for each round of questions; fed after the start-up wait when `late`, and a
  // byte at a time when `inParts`.
  std::vector<std::string> rounds;
  bool late = false;
  bool inParts = false;
  GraphicsMode chosen;
  const char* reportSays;
  bool tooSmall = false;
  // The locale's character set is not UTF-8, and terminfo has a line-drawing set.
  bool sevenBitLocale = false;
};

const terminal::TerminalSize Cells80x25{80, 25, 640, 400};

const TerminalCase Terminals[] = {
    {"xterm",
     "xterm-256color",
     Cells80x25,
     {"\x1b[?2026;2$y\x1b[?64;1;2;22c"},
     false,
     false,
     GraphicsMode::Text,
     "the terminal draws no pictures"},
    {"kitty",
     "xterm-kitty",
     {80, 25, 0, 0},
     {"\x1b[?2026;2$y\x1b[?0u\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;c"},
     false,
     false,
     GraphicsMode::Kitty,
     "kitty query"},
    {"xterm_with_sixel",
     "xterm",
     {80, 25, 0, 0},
     {"\x1b[?63;4c", "\x1b[?2;0;1000;656S\x1b[?63;4c"},
     false,
     false,
     GraphicsMode::Sixel,
     "sixel query"},
    {"cterm_answering",
     "xterm",
     Cells80x25,
     {CtermAnswer},
     false,
     false,
     GraphicsMode::Cterm,
     "answered as CTerm"},
    {"cterm_answering_in_parts",
     "ansi",
     Cells80x25,
     {CtermAnswer},
     false,
     true,
     GraphicsMode::Cterm,
     "answered as CTerm"},
    {"cterm_answering_in_a_7_bit_locale",
     "xterm",
     Cells80x25,
     {CtermAnswer},
     false,
     false,
     GraphicsMode::Cterm,
     "answered as CTerm",
     false,
     true},
    {"cterm_silent",
     "syncterm",
     Cells80x25,
     {},
     false,
     false,
     GraphicsMode::Cterm,
     "TERM=syncterm"},
    {"silent", "xterm-256color", Cells80x25, {}, false, false, GraphicsMode::Text, "no answer"},
    {"late_kitty",
     "xterm-kitty",
     {80, 25, 0, 0},
     {"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;c"},
     true,
     false,
     GraphicsMode::Kitty,
     "text until then, kitty from then on"},
    {"late_cterm",
     "ansi",
     Cells80x25,
     {CtermAnswer},
     true,
     false,
     GraphicsMode::Cterm,
     "text until then, cterm from then on"},
    {"small_xterm",
     "xterm-256color",
     {60, 20, 0, 0},
     {"\x1b[?64;1;2;22c"},
     false,
     false,
     GraphicsMode::Text,
     "no pictures",
     true},
    {"small_cterm",
     "syncterm",
     {79, 24, 0, 0},
     {CtermAnswer},
     false,
     false,
     GraphicsMode::Cterm,
     "CTerm",
     true},
};

class SessionTerminals : public testing::TestWithParam<TerminalCase> {};

void FeedAnswer(ShowSession& session, const std::string& answer, bool inParts, std::string& out) {
  std::vector<terminal::Keystroke> keys;
  const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
  if (inParts)
    for (size_t i = 0; i < answer.size(); ++i) session.Feed(bytes + i, 1, keys, out);
  else
    session.Feed(bytes, answer.size(), keys, out);
  // An answer is never a key.
  EXPECT_TRUE(keys.empty());
}

// What a terminal shows after the first frames: empty when it is the machine's screen.
class FirstFrames {
 public:
  FirstFrames(GraphicsMode mode) : mode_(mode), vterm_(80, 25) {}

  std::string Check(const pc::Machine& machine, const std::string& bytes) {
    switch (mode_) {
      case GraphicsMode::Text: {
        vterm_.Feed(bytes);
        const pc::CursorState c = machine.Cursor();
        return vterm_.Mismatch(machine.TextPage(),
                               terminal::ScreenCursor{c.row, c.column, !c.hidden},
                               terminal::EncoderTraits{});
      }
      case GraphicsMode::Cterm:
        cterm_.Feed(bytes);
        if (cterm_.unknown() != 0) return "CTerm took " + cterm_.firstUnknown();
        return terminal_fixtures::PictureMismatch(cterm_, machine, false);
      case GraphicsMode::Kitty: {
        for (const terminal_fixtures::KittyCommand& k : terminal_fixtures::KittyCommands(bytes)) {
          int width = 0, height = 0;
          std::vector<render::Rgb> dots;
          // The whole picture or lines, or the dots of lines the band moved from where the
          // moved ones end: either way up to the picture's 720th dot.
          const int x = k.keys.count("x") != 0 ? std::stoi(k.keys.at("x")) : 0;
          if (k.keys.count("f") != 0 && k.keys.at("f") == "100" &&
              terminal_fixtures::DecodePng(k.payload, width, height, dots) && x + width == 720)
            return "";
        }
        return "no PNG up to the 720th dot among the kitty commands";
      }
      case GraphicsMode::Sixel: {
        terminal_fixtures::SixelImage image;
        if (!terminal_fixtures::DecodeSixel(bytes, image)) return "no sixel image";
        return image.width % 720 == 0
                   ? ""
                   : "a sixel image " + std::to_string(image.width) + " dots wide";
      }
      default:
        return "no check for this output";
    }
  }

  // CTerm after the way out: nothing it does not know, font 0 and its modes back.
  std::string CheckEnd(const std::string& bytes) {
    if (mode_ != GraphicsMode::Cterm) return "";
    cterm_.Feed(bytes);
    if (cterm_.unknown() != 0) return "CTerm took " + cterm_.firstUnknown();
    if (cterm_.selectedFont() != 0 || !cterm_.wrap() || cterm_.doorway() || cterm_.bold() ||
        cterm_.blinkBit())
      return "CTerm's font or modes not put back";
    return "";
  }

 private:
  GraphicsMode mode_;
  terminal_fixtures::VtermScreen vterm_;
  terminal_fixtures::CtermModel cterm_;
};

TEST_P(SessionTerminals, ChooseTheirOutputAndGetTheShowInIt) {
  const TerminalCase& c = GetParam();
  terminal::SessionSetup setup;
  setup.facts.term = c.term;
  setup.facts.colour.colorterm = "truecolor";
  setup.facts.blink = setup.facts.bce = true;
  setup.graphics = GraphicsMode::Auto;
  if (c.sevenBitLocale) {
    setup.facts.utf8 = false;
    setup.facts.enterLineDrawing = "\x1b(0";
    setup.facts.exitLineDrawing = "\x1b(B";
    setup.facts.lineDrawingPairs = "aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  }
  ShowSession session(setup, c.size);
  std::string out;
  session.Ask(out);
  EXPECT_NE(out.find("\x1b[c"), std::string::npos) << "no device attributes asked";
  std::string start;
  if (!c.late) {
    for (size_t round = 0; round < c.rounds.size(); ++round) {
      out.clear();
      FeedAnswer(session, c.rounds[round], c.inParts, out);
      // A round that leaves sixel open asks the next; one that closes all asks nothing more.
      EXPECT_EQ(out.find("\x1b[?2;1;0S") != std::string::npos, round + 1 < c.rounds.size())
          << "after round " << round + 1;
    }
    EXPECT_EQ(session.Answered(), !c.rounds.empty());
  }
  session.Begin(start);
  if (c.late) {
    EXPECT_EQ(session.output(), GraphicsMode::Text);
    for (const std::string& answer : c.rounds) FeedAnswer(session, answer, c.inParts, start);
  }
  EXPECT_EQ(session.output(), c.chosen);
  EXPECT_NE(session.Report().find(c.reportSays), std::string::npos) << session.Report();
  ASSERT_EQ(session.TooSmall(), c.tooSmall);
  if (c.tooSmall) {
    EXPECT_NE(session.TooSmallNotice().find("glowbug needs 80x25"), std::string::npos);
    return;
  }

  // The first frames: the logo and the band's first steps.
  pc::Config config;
  config.port60 = 0x9C;
  pc::Machine machine(config);
  FirstFrames frames(c.chosen);
  int waits = 0;
  std::string failure;
  pc::VirtualClockHost host(60'000'000, [&](pc::Machine& m, uint32_t) {
    std::string bytes = waits == 0 ? start : "";
    session.Present(m, bytes);
    failure = frames.Check(m, bytes);
    if (!failure.empty() || ++waits == 4) pc::VirtualClockHost::Stop();
  });
  EXPECT_FALSE(host.Run(machine, RunProcess).has_value());
  EXPECT_EQ(failure, "") << "at wait " << waits + 1;

  // The way out, as the terminal reads it too: for CTerm nothing it does not know.
  std::string end;
  session.End(false, c.size, end);
  EXPECT_EQ(frames.CheckEnd(end), "");
}

INSTANTIATE_TEST_SUITE_P(Session, SessionTerminals, testing::ValuesIn(Terminals),
                         testing_support::CaseName<TerminalCase>);

}  // namespace

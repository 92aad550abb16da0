// The encoder's bytes fed into libvterm: after every frame every cell must show what video
// memory holds, mapped to Unicode and colours, with the cursor where the PC has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "common/terminal_text/frame_encoder.h"
#include "tests/support/trace_run.h"
#include "tests/terminal/synthetic_show.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using terminal::ColourDepth;
using terminal::EncoderTraits;
using terminal::FrameEncoder;
using terminal::ScreenCursor;
using terminal_fixtures::Page;
using terminal_fixtures::VtermScreen;

struct Terminal {
  const char* name;
  int columns, rows;
  EncoderTraits traits;
};

EncoderTraits Traits(ColourDepth depth, bool bce = true, bool blink = true, bool sync = false) {
  EncoderTraits t;
  t.depth = depth;
  t.bce = bce;
  t.blink = blink;
  t.sync = sync;
  return t;
}

// xterm's line-drawing set, which has no board for the light shade and no solid block.
EncoderTraits SevenBit(EncoderTraits t, bool lineDrawing = true) {
  t.utf8 = false;
  if (lineDrawing)
    t.lineDrawing = terminal::LineDrawingFrom(
        "\x1b(0", "\x1b(B", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  return t;
}

EncoderTraits Monochrome(EncoderTraits t) {
  t.monochrome = true;
  t.bce = false;
  return t;
}

EncoderTraits ConsoleTraits() {
  EncoderTraits t = Traits(ColourDepth::LinuxConsole);
  t.directToFont = true;
  return t;
}

const Terminal Terminals[] = {
    {"80x25_24bit", 80, 25, Traits(ColourDepth::Direct24)},
    {"80x25_256", 80, 25, Traits(ColourDepth::Palette256)},
    {"80x25_16", 80, 25, Traits(ColourDepth::Ansi16)},
    {"80x25_no_bce_no_blink_sync", 80, 25, Traits(ColourDepth::Direct24, false, false, true)},
    {"132x40_24bit", 132, 40, Traits(ColourDepth::Direct24)},
    {"81x26_256_no_bce", 81, 26, Traits(ColourDepth::Palette256, false)},
    {"60x20_16", 60, 20, Traits(ColourDepth::Ansi16)},
    {"79x24_24bit", 79, 24, Traits(ColourDepth::Direct24)},
    {"1x1_16", 1, 1, Traits(ColourDepth::Ansi16)},
    {"80x25_7bit_16", 80, 25, SevenBit(Traits(ColourDepth::Ansi16))},
    {"132x40_7bit_no_line_drawing", 132, 40, SevenBit(Traits(ColourDepth::Direct24), false)},
    {"80x25_monochrome", 80, 25, Monochrome(Traits(ColourDepth::Direct24))},
    {"81x26_monochrome_7bit_sync", 81, 26,
     Monochrome(SevenBit(Traits(ColourDepth::Ansi16, true, true, true)))},
    // vgacon's 80x25 and a framebuffer console's 800x600 in 9-dot cells.
    {"80x25_linux_console", 80, 25, ConsoleTraits()},
    {"88x37_linux_console", 88, 37, ConsoleTraits()},
};

class RoundTrip : public testing::TestWithParam<Terminal> {
 protected:
  RoundTrip() : screen_(GetParam().columns, GetParam().rows), encoder_(GetParam().traits) {
    encoder_.SetTerminalSize(GetParam().columns, GetParam().rows);
  }

  // Presents one frame and checks the screen; false after the first mismatch.
  bool Present(const Page& page, const ScreenCursor& cursor, const std::string& what) {
    std::string bytes;
    encoder_.Encode(page.data(), cursor, bytes);
    // A terminal out of UTF-8 takes 80h-9Fh as controls: nothing but 7-bit bytes for it.
    if (!GetParam().traits.utf8) {
      const auto high = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; });
      EXPECT_EQ(high, bytes.end()) << what << ": a byte above 7Fh";
    }
    screen_.Feed(bytes);
    const std::string fault = screen_.Mismatch(page.data(), cursor, GetParam().traits);
    EXPECT_EQ(fault, "") << what;
    // The same frame again costs nothing.
    std::string again;
    encoder_.Encode(page.data(), cursor, again);
    EXPECT_EQ(again.size(), 0u) << what << ": an unchanged frame";
    return fault.empty() && again.empty();
  }

  VtermScreen screen_;
  FrameEncoder encoder_;
};

TEST_P(RoundTrip, RandomFrameSequences) {
  std::mt19937 rng(20240601);
  Page page = terminal_fixtures::RandomPage(rng);
  ScreenCursor cursor{};
  for (int frame = 0; frame < 600; ++frame) {
    const std::string what = "frame " + std::to_string(frame);
    switch (rng() % 7) {
      case 0:
        terminal_fixtures::ShiftRowsLeft(page, rng, static_cast<int>(rng() % 25),
                                         1 + static_cast<int>(rng() % 4));
        break;
      case 1:
        terminal_fixtures::ChangeCells(page, rng, 1 + static_cast<int>(rng() % 40));
        break;
      case 2:
        terminal_fixtures::ChurnAttributes(page, rng, 1 + static_cast<int>(rng() % 200));
        break;
      case 3:
        terminal_fixtures::DropRow(page, static_cast<int>(rng() % 25));
        break;
      case 4:
        cursor = ScreenCursor{static_cast<int>(rng() % 25), static_cast<int>(rng() % 80),
                              rng() % 2 == 0};
        break;
      case 5:
        if (rng() % 8 == 0) page = terminal_fixtures::RandomPage(rng);
        break;
      default:
        break;  // an unchanged frame
    }
    if (!Present(page, cursor, what)) return;
  }
}

TEST_P(RoundTrip, SyntheticBandThenWipe) {
  const Page logo = terminal_fixtures::SyntheticLogo(7);
  terminal_fixtures::SyntheticBand band(logo, 11);
  Page last{};
  for (int frame = 1; frame <= 450; ++frame) {
    last = band.Next();
    if (!Present(last, ScreenCursor{}, "band frame " + std::to_string(frame))) return;
  }
  int step = 0;
  for (const Page& page : terminal_fixtures::WipeFrames(last))
    if (!Present(page, ScreenCursor{}, "wipe step " + std::to_string(++step))) return;
}

TEST_P(RoundTrip, ResizeRedrawsInFull) {
  std::mt19937 rng(5);
  Page page = terminal_fixtures::RandomPage(rng);
  const ScreenCursor cursor{5, 0, true};
  ASSERT_TRUE(Present(page, cursor, "before"));
  // The terminal drops or garbles what it showed: a new size always redraws everything.
  for (const auto& size : {std::pair{100, 30}, std::pair{40, 10}, std::pair{80, 25}}) {
    screen_.Resize(size.first, size.second);
    screen_.Feed("\x1b[0m\x1b[2J\x1b[3;7HXYZ");
    encoder_.SetTerminalSize(size.first, size.second);
    terminal_fixtures::ChangeCells(page, rng, 10);
    ASSERT_TRUE(Present(page, cursor, "after a resize to " + std::to_string(size.first)));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RoundTrip, testing::ValuesIn(Terminals),
                         [](const testing::TestParamInfo<Terminal>& param) {
                           return std::string(param.param.name);
                         });

// Every frame of the show the trace records, in each colour depth, in 7 bits, without
// colours and on the Linux console.
TEST(RoundTripShow, RecordedRun) {
  const testing_support::TraceRun run =
      testing_support::RunTrace({"--vram", "--key", "13000:1c", "--limit", "40000"});
  ASSERT_FALSE(run.events.empty());
  for (const EncoderTraits& traits :
       {Traits(ColourDepth::Direct24), Traits(ColourDepth::Palette256), Traits(ColourDepth::Ansi16),
        SevenBit(Traits(ColourDepth::Ansi16)), Monochrome(Traits(ColourDepth::Direct24)),
        ConsoleTraits()}) {
    VtermScreen screen(80, 25);
    FrameEncoder encoder(traits);
    int frames = 0;
    for (const nlohmann::json& event : run.events) {
      if (!event.contains("vram")) continue;
      const std::vector<uint8_t> vram = testing_support::HexBytes(event["vram"]);
      ASSERT_GE(vram.size(), 4000u);
      const nlohmann::json& c = event["cursor"];
      const ScreenCursor cursor{c["row"].get<int>(), c["col"].get<int>(), !c["hidden"].get<bool>()};
      std::string bytes;
      encoder.Encode(vram.data(), cursor, bytes);
      screen.Feed(bytes);
      ASSERT_EQ(screen.Mismatch(vram.data(), cursor, traits), "")
          << "frame " << frames << " at " << event["t"];
      ++frames;
    }
    // The band until the key at 13 s (28 ms a frame), the wipe's 325 steps, the credits.
    EXPECT_GE(frames, 13000 / 28 + 325 + 1);
  }
}

}  // namespace

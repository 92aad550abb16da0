// The band as a whole run draws it: the frame table cell for cell, the phases of a cycle, the
// bounds of every band copy and the steps of every frame, read from glowbug-trace on the
// virtual clock. The screen is compared with the scroll text parked in video memory and with
// the logo bytes, so the checks hold for any art laid out as the band expects.
#include <gtest/gtest.h>

#include <string>

#include "assets/assets.h"
#include "tests/show/show_trace.h"

namespace {

using show_test::Far;
using show_test::ParseFar;
using show_test::WholeShow;

constexpr int BandRowOffset = 3520;
constexpr int ParkedOffset = 4000;
constexpr int TextRowBytes = 640;
constexpr int RowBytes = 160;

struct FrameCase {
  int frame;
  int firstText;    // text cell shown in the first covered screen cell
  int firstColumn;  // first screen cell the text covers
  int columns;      // screen cells covered; the rest of each band row shows the logo
};

class FrameTable : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameTable, BandRowsShowTheParkedTextBesideTheLogo) {
  const FrameCase c = GetParam();
  const show_test::ShowTrace& show = WholeShow();
  ASSERT_GE(show.frames.size(), static_cast<size_t>(c.frame));
  const std::vector<uint8_t> video = show.FrameVideo(c.frame);
  ASSERT_EQ(video.size(), 8192u);

  for (int i = 0; i < BandRowOffset; ++i)
    ASSERT_EQ(video[i], LogoBlock[i]) << "frame " << c.frame << ", byte " << i << " of the logo";
  for (int k = 0; k < 3; ++k) {
    for (int column = 0; column < 80; ++column) {
      const int at = BandRowOffset + k * RowBytes + 2 * column;
      const bool text = column >= c.firstColumn && column < c.firstColumn + c.columns;
      const int from =
          text ? ParkedOffset + k * TextRowBytes + 2 * (c.firstText + column - c.firstColumn) : at;
      const uint8_t* want = text ? video.data() + from : LogoBlock + at;
      ASSERT_TRUE(video[at] == want[0] && video[at + 1] == want[1])
          << "frame " << c.frame << ", band row " << k << ", screen cell " << column << " should "
          << (text ? "be text cell " +
                         std::to_string(from / 2 - ParkedOffset / 2 - k * TextRowBytes / 2)
                   : std::string("show the logo"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTable,
    testing::Values(FrameCase{1, 0, 0, 0},       // the logo alone
                    FrameCase{2, 0, 79, 1},      // text cell 0 comes in at the right edge
                    FrameCase{80, 0, 1, 79},     // the last entering frame
                    FrameCase{81, 0, 0, 80},     // text cells 0-79 across the whole row
                    FrameCase{321, 240, 0, 80},  // the last full frame: the row's last 80 cells
                    FrameCase{322, 241, 0, 79},  // leaving: the logo's cell in screen cell 79
                    FrameCase{400, 319, 0, 1},   // only text cell 319, in screen cell 0
                    FrameCase{401, 0, 0, 0},     // drawn like frame 1
                    FrameCase{429, 0, 52, 28}),  // the frame the key ends, 29th of its cycle
    [](const testing::TestParamInfo<FrameCase>& p) {
      return "Frame" + std::to_string(p.param.frame);
    });

// The band's copies of frame `frame`, top band row first.
std::vector<nlohmann::json> BandCopies(const show_test::ShowTrace& show, int frame) {
  std::vector<nlohmann::json> copies;
  const size_t from = frame == 1 ? 0 : show.frames[frame - 2];
  for (size_t i = from; i < show.frames[frame - 1]; ++i) {
    const nlohmann::json& e = show.Event(i);
    if (e.value("ev", "") != "copy") continue;
    if (ParseFar(e["src"]).segment == ColourTextSegment) copies.push_back(e);
  }
  return copies;
}

TEST(BandCycle, PhasesLast1And79And241And79Frames) {
  const show_test::ShowTrace& show = WholeShow();
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(show_test::WholeShowFrames));
  // Each frame's phase as its copies show it.
  std::vector<std::pair<std::string, int>> runs;
  for (int frame = 1; frame <= show_test::WholeShowFrames; ++frame) {
    const std::vector<nlohmann::json> copies = BandCopies(show, frame);
    ASSERT_EQ(copies.size(), 3u) << "frame " << frame;
    const int n = copies[0]["n"];
    const int to = ParseFar(copies[0]["dst"]).offset;
    const std::string phase = n == 0                               ? "empty"
                              : n == RowBytes                      ? "full"
                              : to + n == BandRowOffset + RowBytes ? "entering"
                              : to == BandRowOffset                ? "leaving"
                                                                   : "misplaced";
    if (runs.empty() || runs.back().first != phase)
      runs.emplace_back(phase, 1);
    else
      ++runs.back().second;
  }
  const std::vector<std::pair<std::string, int>> want = {{"empty", 1},  {"entering", 79},
                                                         {"full", 241}, {"leaving", 79},
                                                         {"empty", 1},  {"entering", 28}};
  EXPECT_EQ(runs, want);
}

// In a whole cycle and beyond: each band row reads only its own 640 bytes of the parked text
// and writes only its own screen row, in whole cells.
TEST(BandCycle, EveryBandCopyStaysInsideItsTextRowAndItsScreenRow) {
  const show_test::ShowTrace& show = WholeShow();
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(show_test::WholeShowFrames));
  for (int frame = 1; frame <= show_test::WholeShowFrames; ++frame) {
    const std::vector<nlohmann::json> copies = BandCopies(show, frame);
    ASSERT_EQ(copies.size(), 3u) << "frame " << frame;
    for (int k = 0; k < 3; ++k) {
      const nlohmann::json& copy = copies[k];
      const Far from = ParseFar(copy["src"]), to = ParseFar(copy["dst"]);
      const int n = copy["n"];
      SCOPED_TRACE("frame " + std::to_string(frame) + ", band row " + std::to_string(k));
      EXPECT_EQ(to.segment, ColourTextSegment);
      EXPECT_EQ(from.offset % 2 + to.offset % 2 + n % 2, 0);
      EXPECT_GE(from.offset, ParkedOffset + k * TextRowBytes);
      EXPECT_LE(from.offset + n, ParkedOffset + (k + 1) * TextRowBytes);
      EXPECT_GE(to.offset, BandRowOffset + k * RowBytes);
      EXPECT_LE(to.offset + n, BandRowOffset + (k + 1) * RowBytes);
    }
  }
}

// Every frame: the logo over the whole screen, three band copies, one 28 ms wait, one read of
// the keyboard port; nothing else touches video memory.
TEST(BandCycle, EveryFrameIsTheLogoTheBandRowsOneWaitAndOnePortRead) {
  const show_test::ShowTrace& show = WholeShow();
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(show_test::WholeShowFrames));
  size_t at = 0;
  // PlaceScreens: the text parked first, then the logo; then the byte the band starts with.
  std::vector<std::string> before;
  for (; at < show.run.events.size(); ++at) {
    const nlohmann::json& e = show.Event(at);
    if (e["ev"] == "copy") before.push_back(e["dst"].get<std::string>() + "/" + e["n"].dump());
    if (e["ev"] == "in") break;
  }
  EXPECT_EQ(before, (std::vector<std::string>{"b800:0fa0/1920", "b800:0000/4000"}));
  ++at;
  for (int frame = 1; frame <= show_test::WholeShowFrames; ++frame) {
    std::vector<std::string> seen;
    for (; at < show.run.events.size(); ++at) {
      const nlohmann::json& e = show.Event(at);
      const std::string ev = e["ev"];
      if (ev == "copy") {
        const Far from = ParseFar(e["src"]), to = ParseFar(e["dst"]);
        seen.push_back(from.segment == ColourTextSegment  ? "band"
                       : to.offset == 0 && e["n"] == 4000 ? "logo"
                                                          : "copy " + e.dump());
      } else if (ev == "int") {
        seen.push_back(e["n"] == "15" && e["ax"] == "8600" && e["cx"] == "0000" && e["dx"] == "6d60"
                           ? "delay 28"
                           : "int " + e.dump());
      } else if (ev == "in") {
        seen.push_back(e["port"] == "60" ? "port 60h" : "in " + e.dump());
        ++at;
        break;
      } else if (ev == "fill" || ev == "console") {
        seen.push_back(ev);
      }
    }
    const std::vector<std::string> want = {"logo", "band", "band", "band", "delay 28", "port 60h"};
    ASSERT_EQ(seen, want) << "frame " << frame;
  }
}

// The text is parked once, as the block holds it, and stays there while the band runs.
TEST(BandCycle, ParkedTextIsTheScrollTextInEveryFrame) {
  const show_test::ShowTrace& show = WholeShow();
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(show_test::WholeShowFrames));
  for (int frame = 1; frame <= show_test::WholeShowFrames; ++frame) {
    const std::vector<uint8_t> video = show.FrameVideo(frame);
    ASSERT_TRUE(std::equal(ScrollTextBlock, ScrollTextBlock + ScrollTextBytes,
                           video.begin() + ParkedOffset))
        << "frame " << frame;
  }
}

}  // namespace

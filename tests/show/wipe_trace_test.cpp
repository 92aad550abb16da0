// The row-drop wipe as a whole run shows it: the screen after every step, the passes, the
// timing and the state it leaves, read from glowbug-trace on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "tests/show/show_trace.h"

namespace {

using show_test::Far;
using show_test::ParseFar;
using show_test::ShowTrace;
using show_test::StepMs;
using show_test::WholeShow;

constexpr int RowBytes = 160;
constexpr int BehindOffset = 4000;  // the row below the screen

std::vector<uint8_t> Row(const std::vector<uint8_t>& video, int row) {
  return std::vector<uint8_t>(video.begin() + row * RowBytes, video.begin() + (row + 1) * RowBytes);
}

// Pass k (from 1) takes screen row 25 - k and moves it down one row per step, k steps.
TEST(Wipe, ScreenAfterEveryStep) {
  const ShowTrace& show = WholeShow();
  ASSERT_EQ(show.steps.size(), 325u);
  const std::vector<uint8_t> start = show.FrameVideo(show_test::WholeShowFrames);
  const std::vector<uint8_t> zeros(RowBytes, 0);
  size_t i = 0;
  for (int pass = 1; pass <= 25; ++pass) {
    const int taken = 25 - pass;
    for (int step = 1; step <= pass; ++step, ++i) {
      const std::vector<uint8_t> video = show.Video(show.steps[i]);
      SCOPED_TRACE("pass " + std::to_string(pass) + ", step " + std::to_string(step));
      const int falling = taken + step;  // 25 is the row behind the screen
      for (int row = 0; row < 25; ++row) {
        const std::vector<uint8_t>& want = row < taken      ? Row(start, row)
                                           : row == falling ? Row(start, taken)
                                                            : zeros;
        ASSERT_EQ(Row(video, row), want) << "screen row " << row;
      }
      // Behind the screen: the row that fell last, until this one lands there.
      ASSERT_EQ(Row(video, 25), Row(start, falling == 25 ? taken : taken + 1));
      ASSERT_TRUE(std::equal(video.begin() + BehindOffset + RowBytes, video.end(),
                             start.begin() + BehindOffset + RowBytes));
    }
  }
}

struct Pass {
  int row = -1;  // the screen row it took
  int steps = 0;
  std::vector<std::string> writes;  // "down 24", "blank 23": the rows written, in order
};

// The passes as the wipe's copies and waits show them.
std::vector<Pass> Passes(const ShowTrace& show, Far& saved, Far& blank, int& cursorOffs) {
  std::vector<Pass> passes;
  cursorOffs = 0;
  for (size_t i = show.bandFlush + 1; i < show.sequenceFlush; ++i) {
    const nlohmann::json& e = show.Event(i);
    if (show_test::IsCursorOff(e)) ++cursorOffs;
    if (e["ev"] == "wait" && !passes.empty()) ++passes.back().steps;
    if (e["ev"] == "fill" && e["n"] == RowBytes) blank = ParseFar(e["dst"]);
    if (e["ev"] != "copy") continue;
    const Far from = ParseFar(e["src"]), to = ParseFar(e["dst"]);
    EXPECT_EQ(e["n"], RowBytes);
    if (from.segment == ColourTextSegment) {
      saved = to;
      passes.emplace_back();
      passes.back().row = from.offset / RowBytes;
    } else if (!passes.empty()) {
      const bool down = from.segment == saved.segment && from.offset == saved.offset;
      EXPECT_TRUE(down || (from.segment == blank.segment && from.offset == blank.offset));
      passes.back().writes.push_back((down ? "down " : "blank ") +
                                     std::to_string(to.offset / RowBytes));
    }
  }
  return passes;
}

TEST(Wipe, PassTable) {
  const ShowTrace& show = WholeShow();
  Far saved{}, blank{};
  int cursorOffs = 0;
  const std::vector<Pass> passes = Passes(show, saved, blank, cursorOffs);
  ASSERT_EQ(passes.size(), 25u);
  for (int k = 1; k <= 25; ++k) {
    const Pass& p = passes[k - 1];
    SCOPED_TRACE("pass " + std::to_string(k));
    EXPECT_EQ(p.row, 25 - k);
    EXPECT_EQ(p.steps, k);
    // Each step writes the row below before it blanks the row just left, so the falling row
    // never vanishes; the last step lands it in row 25, behind the screen.
    std::vector<std::string> writes;
    for (int row = 26 - k; row <= 25; ++row) {
      writes.push_back("down " + std::to_string(row));
      writes.push_back("blank " + std::to_string(row - 1));
    }
    EXPECT_EQ(p.writes, writes);
  }
  // The bottom row leaves in one step, the top row in 25.
  EXPECT_EQ(passes.front().row, 24);
  EXPECT_EQ(passes.front().steps, 1);
  EXPECT_EQ(passes.back().row, 0);
  EXPECT_EQ(passes.back().steps, 25);
  EXPECT_EQ(cursorOffs, 350);
}

TEST(Wipe, LeavesTheScreenZeroAndTheFormerTopRowBehindIt) {
  const ShowTrace& show = WholeShow();
  ASSERT_EQ(show.steps.size(), 325u);
  const std::vector<uint8_t> start = show.FrameVideo(show_test::WholeShowFrames);
  const std::vector<uint8_t> last = show.Video(show.steps.back());
  EXPECT_TRUE(
      std::all_of(last.begin(), last.begin() + BehindOffset, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(Row(last, 25), Row(start, 0));
  EXPECT_TRUE(std::equal(last.begin() + BehindOffset + RowBytes, last.end(),
                         start.begin() + BehindOffset + RowBytes));
  // After the last step: the cursor hidden once more and the whole screen filled with zeros,
  // nothing else.
  const double lastStepMs = show.Event(show.steps.back())["t"].get<double>();
  std::vector<std::string> after;
  for (size_t i = show.steps.back() + 1; i < show.sequenceFlush; ++i) {
    const nlohmann::json& e = show.Event(i);
    if (e["ev"] == "key") continue;
    if (show_test::IsCursorOff(e)) {
      after.push_back("cursor off");
    } else if (e["ev"] == "fill") {
      EXPECT_EQ(e["t"].get<double>(), lastStepMs + StepMs);
      after.push_back("fill " + e["dst"].get<std::string>() + " " + e["n"].dump() + " " +
                      e["value"].get<std::string>());
    } else {
      after.push_back(e.dump());
    }
  }
  EXPECT_EQ(after, (std::vector<std::string>{"cursor off", "fill b800:0000 4000 00"}));
  // Nothing after the wipe writes behind the screen either.
  const std::vector<uint8_t> end = show.Video(show.run.events.size() - 1);
  EXPECT_TRUE(std::equal(end.begin() + BehindOffset, end.end(), last.begin() + BehindOffset));
}

struct TimingCase {
  const char* name;
  std::vector<std::string> arguments;
  int bandFrames;
  bool typedDuringTheWipe = false;
};

class WipeTiming : public testing::TestWithParam<TimingCase> {};

// 325 waits of 10 ms, whatever the band left on the screen and whatever is typed meanwhile;
// the keyboard is not looked at.
TEST_P(WipeTiming, Takes325StepsOf10Ms) {
  const TimingCase& c = GetParam();
  const ShowTrace show = show_test::RunShow(c.arguments);
  ASSERT_EQ(show.run.exitCode, 0) << show.run.standardError;
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(c.bandFrames));
  ASSERT_EQ(show.steps.size(), 325u);
  const double start = c.bandFrames * show_test::FrameMs;
  for (size_t i = 0; i < show.steps.size(); ++i)
    ASSERT_EQ(show.Event(show.steps[i])["t"].get<double>(),
              start + StepMs * static_cast<double>(i));
  int portReads = 0, keyBytes = 0;
  for (size_t i = show.bandFlush; i < show.sequenceFlush; ++i) {
    portReads += show.Event(i)["ev"] == "in" ? 1 : 0;
    keyBytes += show.Event(i)["ev"] == "key" ? 1 : 0;
  }
  EXPECT_EQ(portReads, 0);
  EXPECT_EQ(show.Event(show.sequenceFlush)["t"].get<double>(), start + 3250);
  EXPECT_EQ(show.run.Last()["keys_pending"], 0);
  if (c.typedDuringTheWipe) {
    EXPECT_GT(keyBytes, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WipeTiming,
    testing::Values(
        TimingCase{"TheLogoAlone", {"--key", "14:1e"}, 1},
        TimingCase{"TextAcrossTheBand", {"--key", std::to_string(99 * 28 + 14) + ":1e"}, 100},
        TimingCase{
            "LeavingText", {"--key", std::to_string(349 * 28 + 14) + ":1e", "--attr", "1f"}, 350},
        TimingCase{"TypingDuringTheWipe",
                   {"--key", "14:1e", "--type", "300:abc def", "--key", "2000:1c:500",
                    "--ctrl-break", "2800"},
                   1,
                   true}),
    [](const testing::TestParamInfo<TimingCase>& p) { return std::string(p.param.name); });

}  // namespace

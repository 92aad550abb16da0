// The key that ends the band, as a whole run meets it: keys scripted on the software PC's
// keyboard at chosen frames, the launch key still held when the band starts, the power-on 00h.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/show/show_trace.h"

namespace {

using show_test::FrameMs;

constexpr int LimitFrames = 60;

// A time in the middle of frame `frame`'s delay (frames count from 1 at the band's start).
std::string During(int frame) {
  return std::to_string((frame - 1) * FrameMs + 14);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> arguments;
  int endsAfterFrame;               // 0: the band still runs after LimitFrames frames
  const char* startByte = nullptr;  // the port's byte when the band starts, where it matters
};

class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, EndsAfterTheFrameInWhichAKeyWentDown) {
  const KeyCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  // Up to the first step of the wipe, which shows what the band left on the screen.
  // With no key, the limit falls in the delay of frame LimitFrames.
  const int limitMs =
      c.endsAfterFrame == 0 ? LimitFrames * FrameMs - 14 : c.endsAfterFrame * FrameMs + 5;
  arguments.insert(arguments.end(), {"--vram", "--limit", std::to_string(limitMs)});
  const show_test::ShowTrace show = show_test::RunShow(arguments);
  ASSERT_FALSE(show.run.events.empty()) << show.run.standardError;
  if (c.startByte != nullptr) {
    const auto first = std::find_if(show.run.events.begin(), show.run.events.end(),
                                    [](const nlohmann::json& e) { return e["ev"] == "in"; });
    ASSERT_NE(first, show.run.events.end());
    EXPECT_EQ((*first)["value"], c.startByte);
  }

  if (c.endsAfterFrame == 0) {
    EXPECT_EQ(show.run.exitCode, 124) << "the run should still be in the band at the limit";
    EXPECT_EQ(show.frames.size(), static_cast<size_t>(LimitFrames));
    EXPECT_TRUE(show.steps.empty());
    EXPECT_EQ(show.bandFlush, 0u);
    return;
  }
  ASSERT_EQ(show.frames.size(), static_cast<size_t>(c.endsAfterFrame));
  ASSERT_FALSE(show.steps.empty()) << "the wipe did not start";
  // The last frame's delay runs out, the port is read once more, and the keyboard buffer is
  // emptied before anything else happens.
  const size_t lastFrame = show.frames.back();
  size_t at = lastFrame + 1;
  while (show.Event(at)["ev"] == "key") ++at;
  const nlohmann::json& read = show.Event(at);
  EXPECT_EQ(read["ev"], "in");
  EXPECT_EQ(read["t"], c.endsAfterFrame * FrameMs);
  size_t next = at + 1;
  while (show.Event(next)["ev"] == "key") ++next;
  EXPECT_EQ(show.bandFlush, next);
  // The screen keeps the frame: the wipe's first step starts from it.
  const std::vector<uint8_t> frame = show.Video(lastFrame);
  const std::vector<uint8_t> step = show.Video(show.steps.front());
  EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 3840, step.begin()));
  EXPECT_TRUE(std::equal(frame.begin() + 3840, frame.begin() + 4000, step.begin() + 4000));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        KeyCase{"LetterInFrame1", {"--key", During(1) + ":1e"}, 1},
        KeyCase{"LetterInFrame2", {"--key", During(2) + ":1e"}, 2},
        KeyCase{"LetterInFrame50", {"--key", During(50) + ":1e"}, 50},
        KeyCase{"LetterInTheFirstFullFrame", {"--key", During(81) + ":1e"}, 81},
        KeyCase{"LetterInTheFirstLeavingFrame", {"--key", During(322) + ":1e"}, 322},
        KeyCase{"LetterInTheLastFrameOfTheCycle", {"--key", During(400) + ":1e"}, 400},
        KeyCase{"LetterInTheEmptyFrameAfterTheReset", {"--key", During(401) + ":1e"}, 401},
        KeyCase{"LeftShift", {"--key", During(30) + ":2a"}, 30},
        KeyCase{"RightShift", {"--key", During(30) + ":36"}, 30},
        KeyCase{"Ctrl", {"--key", During(30) + ":1d"}, 30},
        KeyCase{"Alt", {"--key", During(30) + ":38"}, 30},
        KeyCase{"RightCtrl", {"--key", During(30) + ":e01d"}, 30},
        KeyCase{"RightAlt", {"--key", During(30) + ":e038"}, 30},
        KeyCase{"GreyUpArrow", {"--key", During(30) + ":e048"}, 30},
        KeyCase{"CtrlBreak", {"--ctrl-break", During(30)}, 30},
        // Down and up again within the delay of frame 10: the port shows the release.
        KeyCase{"PressedAndReleasedWithinAFrame",
                {"--key", std::to_string(9 * FrameMs + 5) + ":1e:10"},
                0},
        KeyCase{"PressedAndReleasedWithinAFrameThenAKey",
                {"--key", std::to_string(9 * FrameMs + 5) + ":1e:10", "--key", During(20) + ":1f"},
                20},
        KeyCase{"HeldAcrossAFrameEnd", {"--key", std::to_string(10 * FrameMs - 2) + ":1e:10"}, 10},
        // The Enter that started the program, still down when the band starts and released
        // 100 ms later: its release byte stays in the port and ends nothing.
        KeyCase{"HeldLaunchKey", {"--key", "0:1c"}, 0, "1c"},
        KeyCase{"LaunchKeyHeldForASecond", {"--key", "0:1c:1000"}, 0, "1c"},
        KeyCase{"LaunchKeyReleasedThenPressedAgain",
                {"--key", "0:1c", "--key", During(10) + ":1c"},
                10,
                "1c"},
        KeyCase{"AnotherKeyWhileTheLaunchKeyIsHeld",
                {"--key", "0:1c:1000", "--key", During(5) + ":1e"},
                5,
                "1c"},
        KeyCase{"PowerOnZeroAlone", {"--port60", "00"}, 0, "00"},
        KeyCase{
            "KeyAfterThePowerOnZero", {"--port60", "00", "--key", During(12) + ":39"}, 12, "00"}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

}  // namespace

// The band's key test on bytes of every kind, delivered straight to the keyboard controller
// of a software PC in this process: the key that launched the program, the power-on 00h,
// make and break codes, prefixes and the controller's own bytes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/keys/key_hold.h"
#include "common/keys/set1_keyboard.h"
#include "loader/scroll_band.h"
#include "tests/show/in_process_pc.h"

namespace {

using show_test::InProcessPc;

constexpr uint64_t FrameUs = 28000;
constexpr int LimitFrames = 60;

struct Sent {
  int frame;  // the byte arrives during this frame's delay
  uint8_t byte;
};

struct ByteCase {
  const char* name;
  uint8_t startByte;  // what the port holds when the band starts
  std::vector<Sent> sent;
  int endsAfterFrame;  // 0: the band is still running at the limit
};

class KeyTest : public testing::TestWithParam<ByteCase> {};

// The band's frames (its 28 ms waits) and whether it ended before the limit.
std::pair<int, bool> RunBand(InProcessPc& pc) {
  InitScrollGeometry();
  PlaceScreens();
  bool ended = false;
  try {
    RunScrollBand();
    ended = true;
  } catch (const show_test::LimitReached&) {
  }
  int frames = 0;
  for (const uint32_t us : pc.recorder.waits) frames += us == FrameUs ? 1 : 0;
  return {frames, ended};
}

TEST_P(KeyTest, EndsAfterTheFrameOfTheFirstKeyDownSinceThePortChanged) {
  const ByteCase& c = GetParam();
  pc::Config config;
  config.port60 = c.startByte;
  InProcessPc pc(config, LimitFrames * FrameUs / 1000);
  uint64_t order = 0;
  for (const Sent& s : c.sent)
    pc.machine.QueueKeyByte(static_cast<uint64_t>(s.frame - 1) * FrameUs + 10000 + order++, s.byte);

  const auto [frames, ended] = RunBand(pc);
  if (c.endsAfterFrame == 0) {
    EXPECT_FALSE(ended) << "ended after frame " << frames;
    return;
  }
  ASSERT_TRUE(ended) << "still running at frame " << frames;
  EXPECT_EQ(frames, c.endsAfterFrame);
  // Nothing is drawn after the last frame's delay: the screen keeps that frame.
  EXPECT_TRUE(std::equal(pc.time.lastFrame.begin(), pc.time.lastFrame.end(), pc.Video()));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyTest,
    testing::Values(
        ByteCase{"PowerOnZeroAlone", 0x00, {}, 0},
        ByteCase{"KeyAfterPowerOnZero", 0x00, {{5, 0x1E}}, 5},
        ByteCase{"HeldLaunchKey", 0x1C, {}, 0},
        ByteCase{"TypematicRepeatsOfTheLaunchKey", 0x1C, {{3, 0x1C}, {6, 0x1C}, {9, 0x1C}}, 0},
        ByteCase{"LaunchKeyReleasedThenPressedAgain", 0x1C, {{3, 0x9C}, {7, 0x1C}}, 7},
        ByteCase{"LaunchKeyReleasedThenAnotherKey", 0x1C, {{3, 0x9C}, {8, 0x1E}}, 8},
        ByteCase{"AnotherKeyWhileTheLaunchKeyIsHeld", 0x1C, {{4, 0x1E}}, 4},
        ByteCase{"LaunchKeyReleasedBeforeTheBand", 0x9C, {{5, 0x1C}}, 5},
        ByteCase{"ReleaseBytesAlone", 0x00, {{2, 0x9E}, {4, 0xAA}, {6, 0x9C}}, 0},
        ByteCase{"ControllerBytes", 0x00, {{2, 0xFA}, {3, 0xFE}, {4, 0xEE}, {5, 0xFF}}, 0},
        ByteCase{"ZeroOnceThePortHasChanged", 0x00, {{2, 0xFA}, {5, 0x00}}, 5},
        ByteCase{"PrefixAlone", 0x00, {{3, 0xE0}}, 0},
        ByteCase{"GreyKeyAfterItsPrefix", 0x00, {{3, 0xE0}, {3, 0x48}}, 3},
        ByteCase{"PressedAndReleasedWithinAFrame", 0x00, {{3, 0x1E}, {3, 0x9E}}, 0},
        ByteCase{
            "PressedAndReleasedWithinAFrameThenAKey", 0x00, {{3, 0x1E}, {3, 0x9E}, {6, 0x1F}}, 6},
        ByteCase{"DownInOneFrameUpInTheNext", 0x00, {{3, 0x1E}, {4, 0x9E}}, 3}),
    [](const testing::TestParamInfo<ByteCase>& p) { return std::string(p.param.name); });

// The window and the page hold a release back (common/keys/key_hold.h): a tap that a
// remote desktop or xdotool sends within one frame ends the band as a person's key would.
TEST(KeyTest, ATapThroughTheHostsHoldEndsTheBand) {
  constexpr uint16_t A = 0x04, B = 0x05;  // HID usages
  struct Event {
    uint64_t us;
    uint16_t usage;
    bool down;
  };
  struct TapCase {
    const char* name;
    std::vector<Event> events;
    int endsAfterFrame;
  };
  // Frame 3's delay runs from 56 to 84 ms.
  const TapCase cases[] = {
      {"down and up 1 ms apart", {{66000, A, true}, {67000, A, false}}, 3},
      {"down and up at the same moment", {{66000, A, true}, {66000, A, false}}, 3},
      {"two taps within a frame",
       {{60000, A, true}, {61000, A, false}, {62000, B, true}, {63000, B, false}},
       3},
      {"a tap just after a frame's read", {{84500, A, true}, {84600, A, false}}, 4},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    InProcessPc pc(pc::Config{}, LimitFrames * FrameUs / 1000);
    keys::Set1Keyboard keyboard;
    keys::KeyHold hold;
    for (const Event& e : c.events) {
      const pc::set1::Bytes bytes = e.down ? keyboard.Down(e.usage) : keyboard.Up(e.usage);
      const uint64_t at = e.down ? hold.Down(e.usage, e.us) : hold.Up(e.usage, e.us);
      for (const uint8_t b : bytes) pc.machine.QueueKeyByte(at, b);
    }
    const auto [frames, ended] = RunBand(pc);
    ASSERT_TRUE(ended) << "still running at frame " << frames;
    EXPECT_EQ(frames, c.endsAfterFrame);
  }
}

// The key test only samples the port, so what was typed during the band is still in the
// type-ahead buffer when the band ends; it must be gone before the wipe starts.
TEST(KeyTest, TypeAheadBufferIsEmptyAfterTheBand) {
  InProcessPc pc(pc::Config{}, LimitFrames * FrameUs / 1000);
  // A, then B, both in frame 4: two keystrokes for the buffer.
  pc.machine.QueueKeyByte(90000, 0x1E);
  pc.machine.QueueKeyByte(95000, 0x9E);
  pc.machine.QueueKeyByte(100000, 0x30);

  const auto [frames, ended] = RunBand(pc);
  ASSERT_TRUE(ended);
  EXPECT_EQ(frames, 4);
  ASSERT_EQ(pc.recorder.keysAtFlush.size(), 1u);
  EXPECT_EQ(pc.recorder.keysAtFlush[0], 2);
  EXPECT_EQ(pc.machine.KeysPending(), 0);
}

}  // namespace

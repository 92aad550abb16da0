// The web host's own logic on a software PC in this process, with a page whose clock and key
// events come from a script: the start-byte rule for keys held as the page opens, keys that
// wake a wait, the paced clock that never drifts, the stop moment and the rows a draw sends.
#include "hosts/web/web_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "loader/scroll_band.h"
#include "platform/pc/machine.h"

namespace {

constexpr uint64_t FrameUs = 28000;

struct KeyEvent {
  int64_t atUs;  // negative: while the page loads, before the machine runs
  const char* code;
  bool down;
  bool repeat;
};

struct LimitReached {};

// The page's side: a clock that runs `lateUs` past every deadline (a timer's overshoot) and
// key events that come at their moment, ending the wait they fall into.
class ScriptedPage final : public web::Page {
 public:
  ScriptedPage(std::vector<KeyEvent> events, uint64_t lateUs, uint64_t limitUs)
      : events_(std::move(events)), lateUs_(lateUs), limitUs_(limitUs) {}
  void ScreenChanged() override { ++changes; }
  uint64_t WaitForClock(uint64_t us, uint64_t) override {
    if (us > limitUs_) throw LimitReached{};
    if (onWait) onWait(us);
    if (next_ < events_.size() && events_[next_].atUs <= static_cast<int64_t>(us)) {
      const KeyEvent& e = events_[next_++];
      host->Key(e.code, e.down, e.repeat, static_cast<uint64_t>(e.atUs));
      return static_cast<uint64_t>(e.atUs);
    }
    return us + lateUs_;
  }
  // The events before the start, given to the host before it attaches.
  void Opening() {
    while (next_ < events_.size() && events_[next_].atUs < 0) {
      const KeyEvent& e = events_[next_++];
      host->Key(e.code, e.down, e.repeat, 0);
    }
  }

  web::WebHost* host = nullptr;
  int changes = 0;
  std::function<void(uint64_t)> onWait;

 private:
  std::vector<KeyEvent> events_;
  size_t next_ = 0;
  uint64_t lateUs_;
  uint64_t limitUs_;
};

// The moment of every wait of the program.
class WaitTimes final : public pc::Tap {
 public:
  void Wait(const pc::Machine& machine, uint32_t microseconds) override {
    if (microseconds == FrameUs) bandFrames.push_back(machine.Now());
  }
  void KeyByte(const pc::Machine& machine, uint8_t) override { keyBytes.push_back(machine.Now()); }
  std::vector<uint64_t> bandFrames;
  std::vector<uint64_t> keyBytes;
};

struct BandRun {
  bool ended = false;
  std::vector<uint64_t> frames;    // the start of each band frame
  std::vector<uint64_t> keyBytes;  // when each key byte reached the keyboard controller
};

BandRun RunBand(const std::vector<KeyEvent>& events, uint64_t lateUs = 0,
                uint64_t limitUs = 2000000) {
  ScriptedPage page(events, lateUs, limitUs);
  web::WebHost host(page, true, -1);
  page.host = &host;
  pc::Machine machine{pc::Config{}};
  machine.Attach();
  WaitTimes times;
  machine.SetTap(&times);
  page.Opening();
  host.Attach(machine);
  BandRun run;
  InitScrollGeometry();
  PlaceScreens();
  try {
    RunScrollBand();
    run.ended = true;
  } catch (const LimitReached&) {
  }
  host.Detach(machine, false);
  run.frames = times.bandFrames;
  run.keyBytes = times.keyBytes;
  return run;
}

struct KeyCase {
  const char* name;
  std::vector<KeyEvent> events;
  int endsAfterFrame;  // 0: still running at the limit
};

class WebHostKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WebHostKeys, EndTheBandOnlyWithAKeyThatWentDownDuringIt) {
  const KeyCase& c = GetParam();
  const BandRun run = RunBand(c.events);
  if (c.endsAfterFrame == 0) {
    EXPECT_FALSE(run.ended) << "ended after frame " << run.frames.size();
  } else {
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(static_cast<int>(run.frames.size()), c.endsAfterFrame);
  }
}

// Times fall inside a frame's wait: frame n waits from (n - 1) * 28 ms.
const std::vector<KeyEvent> HeldAtOpening = {{100000, "Enter", true, true},
                                             {130000, "Enter", true, true},
                                             {160000, "Enter", true, true},
                                             {400000, "Enter", false, false}};
std::vector<KeyEvent> Then(std::vector<KeyEvent> events, KeyEvent more) {
  events.push_back(more);
  return events;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebHostKeys,
    testing::Values(KeyCase{"KeyDownAndUpDuringFrameFour",
                            {{90000, "KeyA", true, false}, {190000, "KeyA", false, false}},
                            4},
                    KeyCase{"RepeatsOfAKeyHeldAsThePageOpened", HeldAtOpening, 0},
                    KeyCase{"ThatKeyThenAnotherGoingDown",
                            Then(HeldAtOpening, {600000, "KeyX", true, false}), 22},
                    KeyCase{"AKeyDownWhileThePageLoadedIsThereAtTimeZero",
                            {{-1, "Enter", true, false},
                             {100000, "Enter", true, true},
                             {400000, "Enter", false, false}},
                            0},
                    KeyCase{"KeysThePcKeyboardDoesNotHave",
                            {{100000, "BrowserBack", true, false}, {130000, "Fn", true, false}},
                            0},
                    KeyCase{"ReleasesAlone", {{100000, "KeyA", false, false}}, 0}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(WebHostClock, TimerOvershootNeverAddsUp) {
  // Every wait's timer fires 3 ms late; each frame still starts on the 28 ms grid.
  const BandRun run = RunBand({}, 3000, 400 * FrameUs - 1);
  ASSERT_EQ(run.frames.size(), 400u);
  for (size_t i = 0; i < run.frames.size(); ++i)
    ASSERT_EQ(run.frames[i], i * FrameUs) << "frame " << i + 1;
}

TEST(WebHostClock, AKeyEndsTheWaitItFallsIntoAtItsMoment) {
  // Down at 95 ms, in the fourth frame's wait: the byte reaches the controller then, not at
  // the wait's deadline, and the band ends after that frame.
  const BandRun run = RunBand({{95000, "KeyA", true, false}});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.frames.size(), 4u);
  EXPECT_EQ(run.keyBytes, (std::vector<uint64_t>{95000}));
}

TEST(WebHostPicture, DrawsEverythingFirstThenOnlyTheRowsThatChanged) {
  ScriptedPage page({}, 0, 3 * FrameUs);
  web::WebHost host(page, true, -1);
  page.host = &host;
  std::vector<web::DrawnRows> draws;
  page.onWait = [&](uint64_t) {
    draws.push_back(host.Draw(0));
    draws.push_back(host.Draw(0));
  };
  pc::Machine machine{pc::Config{}};
  machine.Attach();
  host.Attach(machine);
  InitScrollGeometry();
  PlaceScreens();
  try {
    RunScrollBand();
  } catch (const LimitReached&) {
  }
  host.Detach(machine, false);
  ASSERT_EQ(draws.size(), 6u);
  // The whole logo at the first frame, then only rows of the band (22-24) as it moves.
  EXPECT_EQ(draws[0].first, 0);
  EXPECT_EQ(draws[0].count, 25);
  for (int i : {2, 4}) {
    EXPECT_GE(draws[i].first, 22) << "frame " << i / 2 + 1;
    EXPECT_GE(draws[i].count, 1) << "frame " << i / 2 + 1;
    EXPECT_LE(draws[i].first + draws[i].count, 25) << "frame " << i / 2 + 1;
  }
  for (int i : {1, 3, 5}) EXPECT_EQ(draws[i].count, 0) << "nothing changed";
  // Each frame's new screen was announced.
  EXPECT_GE(page.changes, 3);
}

TEST(WebHostPicture, AStoppedRunKeepsTheBlinkPhasesOfItsMoment) {
  ScriptedPage page({}, 0, 1000000);
  // On the virtual clock, stopping at the first wait at or after 60 ms: the frame at 84 ms.
  web::WebHost host(page, false, 60000);
  page.host = &host;
  pc::Machine machine{pc::Config{}};
  machine.Attach();
  host.Attach(machine);
  InitScrollGeometry();
  PlaceScreens();
  bool stopped = false;
  try {
    RunScrollBand();
  } catch (const web::WebHost::StopReached&) {
    stopped = true;
  }
  ASSERT_TRUE(stopped);
  EXPECT_EQ(machine.Now(), 3 * FrameUs);
  host.Detach(machine, true);
  EXPECT_TRUE(host.Stopped());
  host.Draw(0);
  const std::vector<uint8_t> before(host.Pixels(), host.Pixels() + 720 * 400 * 4);
  EXPECT_EQ(host.Draw(500000).count, 0) << "the moment stands still";
  EXPECT_EQ(std::vector<uint8_t>(host.Pixels(), host.Pixels() + 720 * 400 * 4), before);
  EXPECT_EQ(host.NextBlinkChange(0), UINT64_MAX);
}

}  // namespace

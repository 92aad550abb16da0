// glowbug-record's asciicast played by asciinema itself (`asciinema play`) in an 80x25 pty,
// what it writes read through libvterm: the whole show at a speed-up ends on the terminal
// host's last frame, the credits, no sooner than the cast's times allow; and paused in the
// band, each step puts the next event out whole, leaving the screen of that band frame.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/record/recorder_run.h"
#include "tests/support/pty_child.h"
#include "tests/support/trace_run.h"
#include "tests/terminal/vterm_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int KeyMs = 1000;

struct Event {
  uint64_t us;
  std::string bytes;
};

// The screen a trace event (a wait, the exit) left: the page and the cursor.
struct Frame {
  uint64_t us;  // from the first wait
  std::vector<uint8_t> page;
  terminal::ScreenCursor cursor;
};

struct Show {
  std::string cast;
  std::vector<Event> events;
  std::vector<Frame> frames;  // every wait, then the exit
};

uint64_t Us(double seconds) {
  return static_cast<uint64_t>(std::llround(seconds * 1e6));
}

Show RecordShow(const std::string& folder) {
  Show show;
  show.cast = folder + "/show.cast";
  const testing_support::ChildResult r =
      record_test::RunRecorder({"--key-at", std::to_string(KeyMs), "-o", show.cast});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(testing_support::ReadFile(show.cast));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const nlohmann::json e = nlohmann::json::parse(line);
    show.events.push_back({Us(e[0].get<double>()), e[2].get<std::string>()});
  }
  const testing_support::TraceRun trace =
      testing_support::RunTrace({"--key", std::to_string(KeyMs) + ":39", "--vram"});
  std::vector<nlohmann::json> waits = trace.Of("wait");
  if (!waits.empty()) waits.push_back(trace.Last());
  for (const nlohmann::json& wait : waits) {
    Frame f;
    f.us = Us(wait["t"].get<double>() / 1000) - Us(waits.front()["t"].get<double>() / 1000);
    f.page = testing_support::HexBytes(wait["vram"].get<std::string>());
    f.page.resize(4000);
    f.cursor.row = wait["cursor"]["row"].get<int>();
    f.cursor.column = wait["cursor"]["col"].get<int>();
    f.cursor.visible = !wait["cursor"]["hidden"].get<bool>();
    show.frames.push_back(std::move(f));
  }
  return show;
}

// How the cast's terminal shows a frame: 24-bit colour, UTF-8, blinking cells blink.
terminal::EncoderTraits CastTraits() {
  terminal::EncoderTraits traits;
  traits.depth = terminal::ColourDepth::Direct24;
  traits.utf8 = true;
  traits.blink = true;
  return traits;
}

// asciinema play in an 80x25 pty, with a configuration of its own (none) and UTF-8.
testing_support::PtyStart Player(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {ASCIINEMA_PATH, "play"};
  argv.insert(argv.end(), args.begin(), args.end());
  testing_support::PtyStart start = testing_support::InTerminal(argv);
  start.set.emplace_back("ASCIINEMA_CONFIG_HOME", folder + "/config");
  start.set.emplace_back("LC_ALL", "C.UTF-8");
  return start;
}

// Reads what the player writes for `limit`, or until `done`; false at the pty's end.
bool Read(
    int master, std::string& out, std::chrono::milliseconds limit,
    const std::function<bool()>& done = [] { return false; }) {
  const Clock::time_point end = Clock::now() + limit;
  char buffer[65536];
  while (Clock::now() < end && !done()) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// The events whose bytes, in order, are `out` exactly; -1 when it ends inside one.
int WholeEvents(const std::vector<Event>& events, const std::string& out) {
  size_t at = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (at == out.size()) return static_cast<int>(i);
    at += events[i].bytes.size();
  }
  return at == out.size() ? static_cast<int>(events.size()) : -1;
}

// The frame an event put on the screen: the first wait at its time.
const Frame* FrameAt(const Show& show, uint64_t us) {
  for (const Frame& f : show.frames)
    if (f.us == us) return &f;
  return nullptr;
}

class AsciinemaPlay : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempFolder(RECORD_TEST_OUT, "asciinema");
    show_ = RecordShow(folder_);
    ASSERT_GE(show_.events.size(), 3u);
    ASSERT_GE(show_.frames.size(), 2u);
  }

  std::string folder_;
  Show show_;
};

TEST_F(AsciinemaPlay, TheWholeCastAtASpeedUpEndsOnTheCredits) {
  constexpr double Speed = 4;
  testing_support::PtyChild player(Player(folder_, {"-s", "4", show_.cast}));
  ASSERT_TRUE(player.started());
  std::string out;
  const Clock::time_point start = Clock::now();
  Clock::time_point first{};
  int status = -1;
  while (!player.Ended(status) && Clock::now() - start < 60s) {
    const size_t had = out.size();
    if (!Read(player.master(), out, 20ms)) break;
    if (had == 0 && !out.empty()) first = Clock::now();
  }
  const double playedS = std::chrono::duration<double>(Clock::now() - first).count();
  status = player.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  // Every event's text, as the cast holds it, and nothing else.
  EXPECT_EQ(WholeEvents(show_.events, out), static_cast<int>(show_.events.size()))
      << out.size() << " bytes written";
  terminal_fixtures::VtermScreen screen(80, 25);
  screen.Feed(out);
  const Frame& credits = show_.frames.back();
  EXPECT_EQ(screen.Mismatch(credits.page.data(), credits.cursor, CastTraits()), "");
  EXPECT_EQ(screen.scrolledLines(), 0);
  // Played at the cast's times, not dumped: the last event no sooner than its time allows.
  const double lastS = static_cast<double>(show_.events.back().us) / 1e6;
  EXPECT_GE(playedS, lastS / Speed - 0.05);
}

TEST_F(AsciinemaPlay, PausedInTheBandEachStepShowsTheNextFrame) {
  testing_support::PtyChild player(Player(folder_, {show_.cast}));
  ASSERT_TRUE(player.started());
  const int master = player.master();
  std::string out;
  // The first frame is out once the player reads its keys raw; the pause goes in then.
  ASSERT_TRUE(Read(master, out, 30s, [&] { return !out.empty(); }));
  ASSERT_EQ(write(master, " ", 1), 1);
  // Until the pause has held a while: nothing more comes.
  size_t quiet = 0;
  for (int tries = 0; tries < 50 && quiet != out.size(); ++tries) {
    quiet = out.size();
    Read(master, out, 300ms);
  }
  int shown = WholeEvents(show_.events, out);
  ASSERT_GE(shown, 1) << "the player stopped inside an event";
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step + 1));
    ASSERT_LT(static_cast<size_t>(shown), show_.events.size());
    const Event& next = show_.events[static_cast<size_t>(shown)];
    ASSERT_LT(next.us, KeyMs * 1000u) << "the pause came after the band";
    ASSERT_EQ(write(master, ".", 1), 1);
    const size_t want = out.size() + next.bytes.size();
    Read(master, out, 10s, [&] { return out.size() >= want; });
    // The one event and no more, while the pause holds.
    Read(master, out, 200ms);
    ASSERT_EQ(WholeEvents(show_.events, out), shown + 1);
    ++shown;
    terminal_fixtures::VtermScreen screen(80, 25);
    screen.Feed(out);
    const Frame* frame = FrameAt(show_, next.us);
    ASSERT_NE(frame, nullptr) << "no wait at " << next.us << " us";
    EXPECT_EQ(screen.Mismatch(frame->page.data(), frame->cursor, CastTraits()), "");
    // A band frame, not the one before: the band moved.
    const Frame* before = FrameAt(show_, show_.events[static_cast<size_t>(shown - 2)].us);
    ASSERT_NE(before, nullptr);
    EXPECT_NE(screen.Mismatch(before->page.data(), before->cursor, CastTraits()), "");
  }
  // Ctrl-C ends the player.
  ASSERT_EQ(write(master, "\x03", 1), 1);
  Read(master, out, 5s, [&] {
    int status = 0;
    return player.Ended(status);
  });
}

}  // namespace

// glowbug-record's asciicast against glowbug-trace's account of the same run: every line parses
// as JSON, the events fall at the waits that changed what a terminal shows, and the events
// replayed through libvterm show each wait's cells and cursor, in 24-bit colour on 80x25. A
// show's own look (its colours, iCE colours) set and put back: the cast's events are the
// bytes the terminal host sends for the same screens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/terminal_text/cp437_unicode.h"
#include "common/terminal_text/frame_encoder.h"
#include "hosts/record/cast_writer.h"
#include "hosts/terminal/output/text_screen.h"
#include "platform/pc/machine.h"
#include "tests/record/recorder_run.h"
#include "tests/support/trace_run.h"
#include "tests/terminal/vterm_screen.h"

namespace {

struct Event {
  uint64_t us;
  std::string bytes;
};

uint64_t Microseconds(double seconds) {
  return static_cast<uint64_t>(std::llround(seconds * 1e6));
}

// What a terminal shows of a frame: the page, and the cursor where it is visible.
struct Shown {
  std::vector<uint8_t> page;
  terminal::ScreenCursor cursor;
};

// A cell as a terminal shows it: a blank glyph (space, NUL, FFh) only as its background.
uint32_t Look(uint8_t character, uint8_t attribute) {
  if (terminal::IsBlankGlyph(character)) return 0x10000u | ((attribute >> 4) & 7);
  return character | static_cast<uint32_t>(attribute) << 8;
}

bool LookAlike(const Shown& a, const Shown& b) {
  for (size_t i = 0; i < a.page.size(); i += 2)
    if (Look(a.page[i], a.page[i + 1]) != Look(b.page[i], b.page[i + 1])) return false;
  return a.cursor.visible == b.cursor.visible &&
         (!a.cursor.visible ||
          (a.cursor.row == b.cursor.row && a.cursor.column == b.cursor.column));
}

Shown ShownAt(const nlohmann::json& wait) {
  Shown s;
  s.page = testing_support::HexBytes(wait["vram"].get<std::string>());
  s.page.resize(4000);
  s.cursor.row = wait["cursor"]["row"].get<int>();
  s.cursor.column = wait["cursor"]["col"].get<int>();
  s.cursor.visible = !wait["cursor"]["hidden"].get<bool>();
  return s;
}

TEST(RecordCast, ReplaysToTheTerminalHostsFramesAtTheirTimes) {
  const std::string folder = testing_support::MakeTempFolder(RECORD_TEST_OUT, "cast");
  const std::string path = folder + "/show.cast";
  const testing_support::ChildResult r = record_test::RunRecorder({"--key-at", "3000", "-o", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const testing_support::TraceRun trace = testing_support::RunTrace({"--key", "3000:39", "--vram"});
  // The frames: the screen at every wait, and the one the program leaves at its end.
  std::vector<nlohmann::json> waits = trace.Of("wait");
  ASSERT_FALSE(waits.empty());
  ASSERT_EQ(trace.Last()["ev"], "exit");
  waits.push_back(trace.Last());
  const auto msToUs = [](const nlohmann::json& t) {
    return static_cast<uint64_t>(std::llround(t.get<double>() * 1000));
  };
  const uint64_t origin = msToUs(waits.front()["t"]);
  const uint64_t exitUs = msToUs(trace.Last()["t"]);

  std::istringstream lines(testing_support::ReadFile(path));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const nlohmann::json header = nlohmann::json::parse(line);
  EXPECT_EQ(header["version"], 2);
  EXPECT_EQ(header["width"], 80);
  EXPECT_EQ(header["height"], 25);
  // The final screen is held two seconds after the program ends, as in the pictures.
  EXPECT_EQ(Microseconds(header["duration"].get<double>()), exitUs + 2000000 - origin);
  std::vector<Event> events;
  while (std::getline(lines, line)) {
    const nlohmann::json e = nlohmann::json::parse(line);
    ASSERT_TRUE(e.is_array() && e.size() == 3) << line;
    ASSERT_EQ(e[1], "o");
    events.push_back({Microseconds(e[0].get<double>()), e[2].get<std::string>()});
    if (events.size() > 1) {
      ASSERT_LE(events[events.size() - 2].us, events.back().us);
    }
  }
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back().us, exitUs + 2000000 - origin);

  // One event at each frame that changed what the terminal shows, and at no other time (a
  // blank's foreground and a change of font alone show nothing).
  std::vector<uint64_t> changes;
  std::vector<Shown> shown;
  for (const nlohmann::json& wait : waits) {
    Shown now = ShownAt(wait);
    if (shown.empty() || !LookAlike(now, shown.back()))
      changes.push_back(msToUs(wait["t"]) - origin);
    shown.push_back(std::move(now));
  }
  std::vector<uint64_t> times;
  for (size_t i = 0; i + 1 < events.size(); ++i) times.push_back(events[i].us);
  EXPECT_EQ(times, changes);

  terminal::EncoderTraits traits;
  traits.depth = terminal::ColourDepth::Direct24;
  traits.utf8 = true;
  traits.blink = true;
  terminal_fixtures::VtermScreen screen(80, 25);
  size_t fed = 0;
  for (size_t i = 0; i < waits.size(); ++i) {
    const uint64_t at = msToUs(waits[i]["t"]) - origin;
    while (fed < events.size() && events[fed].us <= at) screen.Feed(events[fed++].bytes);
    const std::string mismatch = screen.Mismatch(shown[i].page.data(), shown[i].cursor, traits);
    ASSERT_EQ(mismatch, "") << "at the frame of " << at << " us";
  }
  while (fed < events.size()) screen.Feed(events[fed++].bytes);
  EXPECT_EQ(screen.Mismatch(shown.back().page.data(), shown.back().cursor, traits), "");
  EXPECT_EQ(screen.scrolledLines(), 0);
}

std::vector<Event> CastEvents(const std::string& path) {
  std::istringstream lines(testing_support::ReadFile(path));
  std::string line;
  std::vector<Event> events;
  if (!std::getline(lines, line)) return events;  // the header
  while (std::getline(lines, line)) {
    const nlohmann::json e = nlohmann::json::parse(line);
    events.push_back({Microseconds(e[0].get<double>()), e[2].get<std::string>()});
  }
  return events;
}

TEST(RecordCast, ALooksEventsAreTheTerminalHostsBytes) {
  pc::Config config;
  pc::Machine machine(config);
  machine.Attach();
  const pc::Vga mode3 = machine.vga();
  for (uint16_t i = 0; i < 2000; ++i) {
    machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i)},
                           static_cast<uint8_t>('A' + i % 26));
    machine.memory().Write(FarPtr{0xB800, static_cast<uint16_t>(2 * i + 1)},
                           static_cast<uint8_t>(i));
  }
  const std::string folder = testing_support::MakeTempFolder(RECORD_TEST_OUT, "cast");
  const std::string path = folder + "/look.cast";
  files::OutputFile file;
  ASSERT_TRUE(file.Open(path)) << file.Error();
  record::CastWriter cast(file);
  terminal::TextScreen host(record::CastTraits(), 80, 25);
  std::vector<std::string> sent;
  // Mode 3's look, the show's colours and iCE colours, mode 3's again.
  for (int step = 0; step < 3; ++step) {
    pc::Vga& vga = machine.vga();
    if (step == 1) {
      for (size_t i = 0; i < 48; ++i) vga.dac[i] = static_cast<uint8_t>((i * 29 + 7) % 64);
      vga.dac[0x14 * 3] = 0x3F;
      for (size_t i = 0x38 * 3; i < 0x40 * 3; ++i) vga.dac[i] = static_cast<uint8_t>(i % 64);
      vga.attributeMode &= static_cast<uint8_t>(~0x08);
    } else if (step == 2) {
      vga = mode3;
    }
    record::Snapshot shot;
    shot.us = 28000u * static_cast<uint64_t>(step);
    shot.screen = render::ScreenSnapshot::Of(machine);
    cast.Take(shot);
    std::string out;
    host.Present(machine, out);
    sent.push_back(out);
  }
  cast.End(28000u * 3);
  ASSERT_TRUE(file.Commit()) << file.Error();
  const std::vector<Event> events = CastEvents(path);
  ASSERT_EQ(events.size(), sent.size() + 1) << "an event a screen, and the end";
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(events[i].bytes, sent[i]) << "screen " << i;
  // The show's colours reached the cast.
  EXPECT_NE(events[1].bytes.find("38;2;"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace

// GLOWBUG.COM in DOSBox, end to end: whole runs from a batch file, the machine's state after
// each read back by GBDUMP.COM and held against the software PC's end state for the same
// start (glowbug-trace's exit line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "hosts/trace/known_fonts.h"
#include "tests/dos/dosbox_session.h"
#include "tests/dos/machine_dump.h"
#include "tests/dos/screen_image.h"
#include "tests/support/child_process.h"
#include "tests/support/trace_run.h"

namespace {

using dosbox::Action;
using dosbox::MachineDump;
using testing_support::RunTrace;
using testing_support::TraceRun;

// Keys while the program runs, the same for DOSBox (milliseconds after GLOWBUG shows in the
// title) and for the trace (from the program's start): the first ends the band, the other
// two fall into the row-drop wipe (325 steps of 10 ms), well before the flush after it.
struct ShowKey {
  int atMs;
  const char* keysym;
  const char* makeCode;
};
constexpr ShowKey ShowKeys[] = {{1000, "a", "1e"}, {1500, "b", "30"}, {2000, "c", "2e"}};

std::vector<std::string> TraceKeyArguments() {
  std::vector<std::string> args;
  for (const ShowKey& key : ShowKeys) {
    args.push_back("--key");
    args.push_back(std::to_string(key.atMs) + ":" + key.makeCode);
  }
  return args;
}

std::vector<Action> ShowKeyActions(const std::string& program = "GLOWBUG") {
  std::vector<Action> actions;
  for (const ShowKey& key : ShowKeys) actions.push_back(Action{program, key.atMs, key.keysym});
  return actions;
}

// Whether the program's run lasts until a key goes down (the band), as the software PC shows
// it: then the keys must reach it while it runs. A run that ends by itself takes none.
bool ProgramWaitsForKey() {
  static const bool waits = RunTrace({"--limit", "3000"}).exitCode == 124;
  return waits;
}

std::vector<std::string> WithErrorLevel(std::vector<std::string> lines,
                                        const std::vector<std::string>& after) {
  for (const std::string& line : dosbox::RecordErrorLevel("CODE.TXT")) lines.push_back(line);
  for (const std::string& line : after) lines.push_back(line);
  return lines;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

class DosboxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = dosbox::MissingPrerequisite();
    // CI provides the display (Xvfb); a machine without one cannot run this label at all.
    ASSERT_TRUE(missing.empty()) << missing << " (run the other tests with: ctest -LE dosbox)";
  }

  // Runs the batch with the program and the helpers in C:\, the show keys sent while the
  // program runs; fails the test if DOSBox does not come up or has to be killed.
  dosbox::Result Run(std::vector<std::string> batch, std::vector<Action> actions = {},
                     const std::string& machine = "vgaonly",
                     std::chrono::seconds timeout = std::chrono::seconds(60),
                     const std::vector<std::string>& moreFiles = {}) {
    const int keys = static_cast<int>(std::count_if(
        actions.begin(), actions.end(), [](const Action& a) { return !a.keysym.empty(); }));
    dosbox::Options options;
    options.batchLines = std::move(batch);
    options.files = {GLOWBUG_COM_PATH, GLOWUNP_COM_PATH, GBDUMP_COM_PATH, GBBREAK_COM_PATH,
                     GBSETUP_COM_PATH, GBPRIMS_COM_PATH, GBFILL_COM_PATH};
    options.files.insert(options.files.end(), moreFiles.begin(), moreFiles.end());
    options.actions = std::move(actions);
    options.machine = machine;
    options.timeout = timeout;
    dosbox::Result result = session_.Run(options);
    EXPECT_TRUE(result.started) << "no DOSBox window came up\n" << result.log;
    EXPECT_FALSE(result.timedOut) << "DOSBox did not end by itself; programs seen in its title:" <<
        [&] {
          std::string seen;
          for (const std::string& p : result.programsSeen) seen += " " + p;
          return seen;
        }() << "\n" << result.log;
    if (ProgramWaitsForKey()) {
      EXPECT_EQ(result.keysSent, keys) << "the program waits for a key, but not every key "
                                          "reached it while it ran";
    } else if (keys > 0) {
      std::cout << "[   NOTE   ] the program ends without waiting for a key (no band yet): "
                << result.keysSent << " of " << keys << " keys were sent while it ran\n";
    }
    return result;
  }

  MachineDump Dump(const std::string& name) {
    bool exists = false;
    const MachineDump dump = dosbox::ParseDump(session_.ReadFile(name, &exists));
    EXPECT_TRUE(exists) << name << " was not written";
    EXPECT_TRUE(dump.valid) << name << " is not a dump";
    return dump;
  }

  std::string ExitCode() { return Trimmed(session_.ReadFile("CODE.TXT")); }

  dosbox::Session session_;
};

const nlohmann::json& ExitEvent(const TraceRun& trace) {
  EXPECT_EQ(trace.Last().value("ev", ""), "exit") << trace.standardError;
  return trace.Last();
}

const trace::KnownFont* FontNamed(const std::string& name) {
  for (const trace::KnownFont& f : trace::KnownFonts())
    if (name == f.name) return &f;
  return nullptr;
}

// The state the run left, against the software PC's at its exit and the machine's before
// the run: screen, cursor, rows, vectors, type-ahead buffer, character set.
void ExpectEndStateOfTrace(const MachineDump& after, const MachineDump& before,
                           const nlohmann::json& exit) {
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_TRUE(after.vram == testing_support::HexBytes(exit.at("vram").get<std::string>()))
      << "B800:0000-1FFF differs from the software PC's; DOSBox's screen:\n"
      << [&] {
           std::string rows;
           for (int r = 0; r < 6; ++r) {
             for (int c = 0; c < 80; ++c) rows += static_cast<char>(after.vram[(r * 80 + c) * 2]);
             rows += '\n';
           }
           return rows;
         }();
  const nlohmann::json& cursor = exit.at("cursor");
  EXPECT_EQ(after.cursorRow, cursor.at("row").get<int>());
  EXPECT_EQ(after.cursorColumn, cursor.at("col").get<int>());
  EXPECT_EQ(after.crtcCursorCell, after.cursorRow * 80 + after.cursorColumn)
      << "the CRTC's cursor is not where the BIOS keeps it";
  // The type as the program asked for it (the BIOS's copy at 0040:0060), and the lines the
  // VGA BIOS made of it for the 16-line cell, as the CRTC draws them.
  EXPECT_EQ(after.cursorStart << 8 | after.cursorEnd,
            std::stoi(cursor.at("type").get<std::string>(), nullptr, 16));
  EXPECT_EQ(after.crtcCursorStart & 0x1F, cursor.at("start").get<int>());
  EXPECT_EQ(after.crtcCursorEnd & 0x1F, cursor.at("end").get<int>());
  EXPECT_EQ(after.CursorShows(), !cursor.at("hidden").get<bool>())
      << "CRTC 0Ah=" << int(after.crtcCursorStart) << " 0Bh=" << int(after.crtcCursorEnd);
  EXPECT_EQ(after.lastRow, 24);
  EXPECT_EQ(after.videoMode, 3);
  EXPECT_TRUE(exit.at("vectors_restored").get<bool>());
  EXPECT_TRUE(after.breakVector == before.breakVector) << "INT 1Bh was not put back";
  EXPECT_TRUE(after.ctrlCVector == before.ctrlCVector) << "INT 23h was not put back";
  EXPECT_EQ(after.keysPending, exit.at("keys_pending").get<int>());
  EXPECT_EQ(after.breakFlag & 0x80, 0) << "0040:0071 still marks a Ctrl-Break";

  const std::string font = exit.at("font").get<std::string>();
  if (font == "other") {
    // The software PC saw none of the program's character sets: nothing was loaded, so the
    // BIOS's own must still be there.
    EXPECT_TRUE(after.font == before.font) << "the character set changed";
  } else {
    const trace::KnownFont* known = FontNamed(font);
    ASSERT_NE(known, nullptr) << font;
    EXPECT_EQ(std::memcmp(after.font.data(), known->glyphs, after.font.size()), 0)
        << "plane 2 does not hold " << font;
  }
}

TEST_F(DosboxRun, WholeRunEndsInTheSoftwarePcsState) {
  const TraceRun trace = RunTrace(TraceKeyArguments());
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  Run(WithErrorLevel({"@echo off", "GBDUMP BEFORE.BIN", "GLOWBUG"}, {"GBDUMP AFTER.BIN"}),
      ShowKeyActions());
  EXPECT_EQ(ExitCode(), "0");
  ExpectEndStateOfTrace(Dump("AFTER.BIN"), Dump("BEFORE.BIN"), ExitEvent(trace));
}

TEST_F(DosboxRun, RedirectedStandardOutputStaysEmpty) {
  const TraceRun trace = RunTrace(TraceKeyArguments());
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  Run(WithErrorLevel({"@echo off", "GBDUMP BEFORE.BIN", "GLOWBUG > OUT.TXT"}, {"GBDUMP AFTER.BIN"}),
      ShowKeyActions());
  EXPECT_EQ(ExitCode(), "0");
  bool exists = false;
  EXPECT_EQ(session_.ReadFile("OUT.TXT", &exists), "");
  EXPECT_TRUE(exists) << "DOS did not create OUT.TXT";
  ExpectEndStateOfTrace(Dump("AFTER.BIN"), Dump("BEFORE.BIN"), ExitEvent(trace));
}

// GBBREAK.COM raises the BIOS's Ctrl-Break path (0040:0071 bit 7, INT 1Bh) at every
// set-cursor-shape request of the run and, from a foreign stack, at the timer ticks of a run
// that lasts: the program must swallow every one and end as if none had come.
TEST_F(DosboxRun, CtrlBreakFromTheBiosPathIsSwallowed) {
  std::vector<std::string> args = TraceKeyArguments();
  args.insert(args.end(), {"--ctrl-break", "1200"});
  const TraceRun trace = RunTrace(args);
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  int cursorRequests = 0;
  for (const nlohmann::json& call : trace.Of("int"))
    if (call.at("n") == "10" && call.at("ax").get<std::string>().rfind("01", 0) == 0)
      ++cursorRequests;

  Run(WithErrorLevel({"@echo off", "GBBREAK", "GBDUMP BEFORE.BIN", "GLOWBUG"},
                     {"GBDUMP AFTER.BIN"}),
      ShowKeyActions());
  EXPECT_EQ(ExitCode(), "0");
  const MachineDump before = Dump("BEFORE.BIN"), after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_GT(cursorRequests, 0);
  EXPECT_EQ(after.breaksAtCursor, cursorRequests)
      << "a break for every set-cursor-shape request of the run";
  if (ProgramWaitsForKey()) {
    EXPECT_GT(after.breaksAtTicks, 0) << "no break came at a tick";
  }
  ExpectEndStateOfTrace(after, before, ExitEvent(trace));
}

// The screen at the end, as DOSBox shows it (its own screenshot, taken while GBDUMP.COM waits
// for a key with the screen untouched), against the rasterizer's picture of the software PC's
// final page in the character set read back from plane 2. The cursor is drawn on the scan
// lines the CRTC has: the VGA BIOS maps the shape the program asks for (05h-06h, kept at
// 0040:0060) onto the 16-line cell (0Dh-0Eh), which the software PC does not model.
TEST_F(DosboxRun, EndScreenshotShowsTheSoftwarePcsScreen) {
  const TraceRun trace = RunTrace(TraceKeyArguments());
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  std::vector<Action> actions = ShowKeyActions();
  actions.push_back(Action{"GBDUMP", 800, ""});
  actions.push_back(Action{"GBDUMP", 1600, "space"});
  const dosbox::Result run = Run({"@echo off", "GLOWBUG", "GBDUMP AFTER.BIN W"}, actions);
  const MachineDump after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid);
  ASSERT_EQ(run.screenshots.size(), 1u) << "DOSBox saved no screenshot";
  std::string error;
  const dosbox::IndexImage shot = dosbox::ReadScreenshot(run.screenshots[0], error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(shot.width, Mode3Columns * 9);
  EXPECT_EQ(shot.height, Mode3PictureHeight);

  const nlohmann::json& exit = ExitEvent(trace);
  const std::vector<uint8_t> vram = testing_support::HexBytes(exit.at("vram").get<std::string>());
  const nlohmann::json& cursor = exit.at("cursor");
  render::TextScreen screen;
  screen.cells = vram.data();
  screen.font = render::Glyphs{after.font.data(), 16};
  screen.cursor = render::Cursor{cursor.at("row").get<int>(), cursor.at("col").get<int>(),
                                 after.crtcCursorStart & 0x1F, after.crtcCursorEnd & 0x1F,
                                 cursor.at("hidden").get<bool>()};
  const std::vector<int> differ = dosbox::CellsThatDiffer(shot, screen);
  std::string where;
  for (size_t i = 0; i < differ.size() && i < 8; ++i)
    where += " (" + std::to_string(differ[i] / 80) + "," + std::to_string(differ[i] % 80) + ")";
  EXPECT_TRUE(differ.empty()) << differ.size() << " cells differ, first (row,column):" << where;
}

// The start states the program must cope with, set up by GBSETUP.COM before it starts: the
// attribute under the cursor (the credits' colour comes from it) and the video mode.
struct StartState {
  const char* name;
  const char* setup;  // GBSETUP.COM's arguments
  std::vector<std::string> traceArguments;
};

void PrintTo(const StartState& state, std::ostream* out) {
  *out << state.name;
}

class DosboxStart : public DosboxRun, public ::testing::WithParamInterface<StartState> {};

TEST_P(DosboxStart, RunEndsInTheSoftwarePcsState) {
  std::vector<std::string> args = TraceKeyArguments();
  args.insert(args.end(), GetParam().traceArguments.begin(), GetParam().traceArguments.end());
  const TraceRun trace = RunTrace(args);
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  Run(WithErrorLevel(
          {"@echo off", "GBDUMP BEFORE.BIN", std::string("GBSETUP ") + GetParam().setup, "GLOWBUG"},
          {"GBDUMP AFTER.BIN"}),
      ShowKeyActions());
  EXPECT_EQ(ExitCode(), "0");
  ExpectEndStateOfTrace(Dump("AFTER.BIN"), Dump("BEFORE.BIN"), ExitEvent(trace));
}

INSTANTIATE_TEST_SUITE_P(
    , DosboxStart,
    ::testing::Values(StartState{"BlueBackground", "A 1F", {"--attr", "1f"}},
                      StartState{"BlinkingWhite", "A 8F", {"--attr", "8f"}},
                      StartState{"LightGreyBackground", "A 70", {"--attr", "70"}},
                      StartState{"GraphicsMode13h", "M 13", {"--mode", "13"}},
                      StartState{"FortyColumns", "M 01", {"--mode", "01"}}),
    [](const ::testing::TestParamInfo<StartState>& param) { return param.param.name; });

// The image with a look of its own asked for in its ShowLook flags (iCE colours and 8-dot
// cells: no colours to carry), as LOOK.COM in `folder`. The image runs as it is.
std::string LookImage(const std::string& folder) {
  const std::string image = GLOWUNP_COM_PATH;
  std::string bytes = testing_support::ReadFile(image);
  const std::string places =
      testing_support::ReadFile(image.substr(0, image.rfind('/')) + "/GLOWUNP.places");
  const size_t at = places.find("ShowLook ");
  EXPECT_NE(at, std::string::npos) << "GLOWUNP.places names no ShowLook";
  const size_t offset = std::stoul(places.substr(at + 9));
  EXPECT_LT(offset, bytes.size());
  EXPECT_EQ(bytes.at(offset), 0) << "the built-in show asks for a look of its own";
  bytes.at(offset) = static_cast<char>(LookIceColours | LookEightDots);
  const std::string path = folder + "/LOOK.COM";
  testing_support::WriteFile(path, bytes);
  return path;
}

// A show with a look puts mode 3 back before the credits with one mode set that has AL bit 7
// (INT 10h AX=0083h), which must leave video memory as it is: the blank screen in the credit
// attribute the run made just before stays under the credits. GBSETUP makes that attribute
// blue, so that a set that cleared the screen (to 07h blanks) would show. The end is the
// software PC's for the same show, and the screen what the plain show leaves.
TEST_F(DosboxRun, ALooksModeSetKeepsTheScreenForTheCredits) {
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-dos-look");
  const std::string look = LookImage(folder);
  std::vector<std::string> args = TraceKeyArguments();
  args.insert(args.end(), {"--attr", "1f"});
  const TraceRun plain = RunTrace(args);
  ASSERT_EQ(plain.exitCode, 0) << plain.standardError;
  args.insert(args.end(), {"--ice", "--cells", "8"});
  const TraceRun trace = RunTrace(args);
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  const std::vector<uint8_t> plainScreen =
      testing_support::HexBytes(ExitEvent(plain).at("vram").get<std::string>());
  ASSERT_EQ(plainScreen.size(), 8192u);
  // Row 10 holds no credits: a blank in the credit attribute, which a clearing set would not
  // leave.
  ASSERT_NE(plainScreen[10 * 160 + 1], 0x07) << "the fixture's credit attribute is 07h";
  EXPECT_TRUE(testing_support::HexBytes(ExitEvent(trace).at("vram").get<std::string>()) ==
              plainScreen)
      << "on the software PC the look show's end screen is not the plain show's";

  Run(WithErrorLevel({"@echo off", "GBSETUP A 1F", "GBDUMP BEFORE.BIN", "LOOK"},
                     {"GBDUMP AFTER.BIN"}),
      ShowKeyActions("LOOK"), "vgaonly", std::chrono::seconds(60), {look});
  EXPECT_EQ(ExitCode(), "0");
  const MachineDump after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid);
  int cleared = 0;
  for (int cell = 5 * 80; cell < 2000; ++cell) cleared += after.vram[cell * 2 + 1] == 0x07;
  EXPECT_EQ(cleared, 0) << "blank cells in 07h under the credits: the mode set cleared the screen";
  EXPECT_TRUE(after.vram == plainScreen) << "the screen is not what the plain show leaves";
  ExpectEndStateOfTrace(after, Dump("BEFORE.BIN"), ExitEvent(trace));
  // Mode 3's look is back for the prompt.
  EXPECT_EQ(after.attributeMode & 0x08, 0x08) << "the blink";
  EXPECT_EQ(after.clockingMode & 0x01, 0x00) << "9-dot cells";
}

// DOS's Ctrl-C interrupt while the program runs (GBBREAK C raises INT 23h at its first
// set-cursor-shape request, as DOS would while serving a request): the run stops there with
// exit code 255, the ordinary character set and the cursor back, the vectors put back, no
// credits written.
TEST_F(DosboxRun, CtrlCInterruptEndsWith255AndPutsTheVectorsBack) {
  Run(WithErrorLevel({"@echo off", "GBBREAK C", "GBDUMP BEFORE.BIN", "GLOWBUG"},
                     {"GBDUMP AFTER.BIN"}));
  EXPECT_EQ(ExitCode(), "255");
  const MachineDump before = Dump("BEFORE.BIN"), after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_EQ(after.breaksAtCursor, 1) << "GBBREAK raised no INT 23h";
  EXPECT_TRUE(after.breakVector == before.breakVector) << "INT 1Bh was not put back";
  EXPECT_TRUE(after.ctrlCVector == before.ctrlCVector) << "INT 23h was not put back";
  EXPECT_EQ(after.cursorStart, 0x05);
  EXPECT_EQ(after.cursorEnd, 0x06);
  EXPECT_TRUE(after.CursorShows());
  const trace::KnownFont* text = FontNamed("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::memcmp(after.font.data(), text->glyphs, after.font.size()), 0)
      << "the prompt comes back without the ordinary character set";
  // It stopped at its first cursor request, right after step 2 blanked the screen.
  int written = 0;
  for (int cell = 0; cell < 2000; ++cell) written += after.vram[cell * 2] != ' ';
  EXPECT_EQ(written, 0) << "characters on the screen: the run went on past its stop";
}

// Start-up's vector requests (INT 21h AH=35h and AH=25h, counted from the first) around the
// one that sets INT 23h, where a Ctrl-C once left INT 1Bh pointing into the freed program.
// GBBREAK N raises the break at the N-th, before DOS serves it, as the software PC's
// --ctrl-c and --ctrl-break at a service call do. A Ctrl-C (BREAK on) up to the request that
// sets 23h reaches DOS's own handler, which ends the run with 0 before anything changed;
// from the next request on the program's handler ends it with 255, every vector back. A
// Ctrl-Break is swallowed wherever it comes: the whole show, exit code 0.
struct StartRequestBreak {
  int request;     // the N-th vector request of the run
  const char* ax;  // what it is, as glowbug-trace shows it
  int ctrlCExit;
};

void PrintTo(const StartRequestBreak& c, std::ostream* out) {
  *out << "request " << c.request << " (AX=" << c.ax << ")";
}

constexpr StartRequestBreak StartRequestBreaks[] = {
    {19, "3523", 0}, {20, "2523", 0}, {21, "251b", 255}, {22, "351b", 255}};

// The vector requests of a whole run on the software PC, in order: the table names them.
std::vector<std::string> VectorRequestsOfTheTrace() {
  std::vector<std::string> requests;
  for (const nlohmann::json& call : RunTrace(TraceKeyArguments()).Of("int")) {
    const std::string ax = call.at("ax").get<std::string>();
    if (call.at("n") == "21" && (ax.rfind("35", 0) == 0 || ax.rfind("25", 0) == 0))
      requests.push_back(ax);
  }
  return requests;
}

// Every vector as it was before the run, and none into the program's one segment.
void ExpectEveryVectorBack(const MachineDump& after, const MachineDump& before,
                           uint16_t programSegment) {
  ASSERT_NE(programSegment, 0) << "GBBREAK saw no request of the program";
  const uint32_t programStart = programSegment * 16u, programEnd = programStart + 0x10000;
  for (int v = 0; v < 256; ++v) {
    const dosbox::FarAddress& a = after.vectors[v];
    EXPECT_TRUE(a == before.vectors[v])
        << "vector " << std::hex << v << "h is " << a.segment << ":" << a.offset << ", was "
        << before.vectors[v].segment << ":" << before.vectors[v].offset;
    const uint32_t linear = a.segment * 16u + a.offset;
    EXPECT_FALSE(linear >= programStart && linear < programEnd)
        << "vector " << std::hex << v << "h points into the program at " << a.segment << ":"
        << a.offset;
  }
}

class DosboxStartRequest : public DosboxRun,
                           public ::testing::WithParamInterface<StartRequestBreak> {
 protected:
  static void SetUpTestSuite() { requests_ = VectorRequestsOfTheTrace(); }
  void ExpectTheTablesRequest() {
    ASSERT_GE(static_cast<int>(requests_.size()), GetParam().request);
    ASSERT_EQ(requests_[GetParam().request - 1], GetParam().ax)
        << "start-up's vector requests are not those of the table";
  }
  static std::vector<std::string> requests_;
};
std::vector<std::string> DosboxStartRequest::requests_;

// A run that ends at start-up takes a few seconds; one that plays the show, ten or so.
constexpr std::chrono::seconds StartRequestRunBound{45};

TEST_P(DosboxStartRequest, CtrlCWithBreakOnLeavesNoVectorBehind) {
  ExpectTheTablesRequest();
  const std::string helper = "GBBREAK C " + std::to_string(GetParam().request);
  Run(WithErrorLevel({"@echo off", helper, "GBDUMP BEFORE.BIN", "GLOWBUG"}, {"GBDUMP AFTER.BIN"}),
      {}, "vgaonly", StartRequestRunBound);
  EXPECT_EQ(ExitCode(), std::to_string(GetParam().ctrlCExit));
  const MachineDump before = Dump("BEFORE.BIN"), after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_EQ(after.breaksAtCursor, 1) << "GBBREAK raised no INT 23h";
  ExpectEveryVectorBack(after, before, after.requestSegment);
  // Stopped in start-up: neither character set nor cursor shape was touched.
  EXPECT_TRUE(after.font == before.font) << "the character set changed";
  EXPECT_EQ(after.cursorStart, before.cursorStart);
  EXPECT_EQ(after.cursorEnd, before.cursorEnd);
}

TEST_P(DosboxStartRequest, CtrlBreakIsSwallowed) {
  ExpectTheTablesRequest();
  const TraceRun trace = RunTrace(TraceKeyArguments());
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  const std::string helper = "GBBREAK " + std::to_string(GetParam().request);
  Run(WithErrorLevel({"@echo off", helper, "GBDUMP BEFORE.BIN", "GLOWBUG"}, {"GBDUMP AFTER.BIN"}),
      ShowKeyActions(), "vgaonly", StartRequestRunBound);
  EXPECT_EQ(ExitCode(), "0");
  const MachineDump before = Dump("BEFORE.BIN"), after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_EQ(after.breaksAtCursor, 1) << "GBBREAK raised no Ctrl-Break";
  ExpectEveryVectorBack(after, before, after.requestSegment);
  // The whole show: the screen the software PC ends with, the credits on it.
  EXPECT_TRUE(after.vram ==
              testing_support::HexBytes(ExitEvent(trace).at("vram").get<std::string>()))
      << "the run did not end with the credits";
}

INSTANTIATE_TEST_SUITE_P(, DosboxStartRequest, ::testing::ValuesIn(StartRequestBreaks),
                         [](const ::testing::TestParamInfo<StartRequestBreak>& p) {
                           return "Request" + std::to_string(p.param.request) + "Ax" + p.param.ax;
                         });

// The start-up's refusal of an 8086 and of a 286, which DOSBox (always a 386 or later) cannot
// show as it is: copies of the program image (GLOWUNP.COM, what GLOWBUG.COM unpacks to
// 0100h) whose processor check has its branch forced, found by
// the bytes around it (CMP AX,F000h; JE: the 8086 test. TEST AX,7000h; JZ: the 286 test).
// Each must write its line to standard output (redirected here) and end with 254 before
// anything else happens.
struct Refusal {
  const char* file;
  std::vector<uint8_t> before;  // the bytes just before the conditional jump to force
  const char* message;
};

TEST_F(DosboxRun, OldProcessorsAreRefusedBeforeAnythingElse) {
  const Refusal refusals[] = {{"GLOW8086.COM", {0x3D, 0x00, 0xF0}, "CPU > 8086 required\r\n"},
                              {"GLOW286.COM", {0xA9, 0x00, 0x70}, "CPU > 80286 required\r\n"}};
  std::ifstream in(GLOWUNP_COM_PATH, std::ios::binary);
  const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  std::vector<std::string> batch = {"@echo off", "GBDUMP BEFORE.BIN"};
  for (const Refusal& r : refusals) {
    std::vector<uint8_t> copy = program;
    const auto at = std::search(copy.begin(), copy.begin() + 64, r.before.begin(), r.before.end());
    ASSERT_NE(at, copy.begin() + 64) << "the processor check is not at the start";
    const auto jump = at + static_cast<long>(r.before.size());
    ASSERT_TRUE(*jump == 0x74) << "no JE/JZ after the test";
    *jump = 0xEB;  // JMP short: the branch of the older processor, always
    std::ofstream(session_.Drive() / r.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()), static_cast<long>(copy.size()));
    const std::string stem = std::string(r.file).substr(0, std::string(r.file).find('.'));
    const std::vector<std::string> code =
        WithErrorLevel({stem + " > " + stem + ".TXT"}, {"ren CODE.TXT " + stem + ".COD"});
    batch.insert(batch.end(), code.begin(), code.end());
  }
  batch.push_back("GBDUMP AFTER.BIN");
  Run(batch);
  for (const Refusal& r : refusals) {
    const std::string stem = std::string(r.file).substr(0, std::string(r.file).find('.'));
    EXPECT_EQ(Trimmed(session_.ReadFile(stem + ".COD")), "254") << r.file;
    EXPECT_EQ(session_.ReadFile(stem + ".TXT"), r.message) << r.file;
  }
  const MachineDump before = Dump("BEFORE.BIN"), after = Dump("AFTER.BIN");
  ASSERT_TRUE(after.valid && before.valid);
  EXPECT_TRUE(after.vram == before.vram) << "the screen changed";
  EXPECT_TRUE(after.breakVector == before.breakVector);
  EXPECT_TRUE(after.ctrlCVector == before.ctrlCVector);
  EXPECT_EQ(after.cursorStart, before.cursorStart);
  EXPECT_EQ(after.cursorEnd, before.cursorEnd);
}

// GLOWBUG.COM unpacks the image to where DOS would have loaded it and runs it: a run of the
// packed file ends in the state a run of the image itself leaves, both from the same start.
TEST_F(DosboxRun, PackedProgramEndsAsTheImageItself) {
  MachineDump ends[2];
  const char* const programs[] = {"GLOWUNP", "GLOWBUG"};
  for (int i = 0; i < 2; ++i) {
    Run(WithErrorLevel({"@echo off", programs[i]}, {"GBDUMP AFTER.BIN"}),
        ShowKeyActions(programs[i]));
    EXPECT_EQ(ExitCode(), "0") << programs[i];
    ends[i] = Dump("AFTER.BIN");
  }
  const MachineDump& image = ends[0];
  const MachineDump& packed = ends[1];
  ASSERT_TRUE(image.valid && packed.valid);
  EXPECT_TRUE(packed.vram == image.vram) << "the screens differ";
  EXPECT_TRUE(packed.font == image.font) << "the character sets differ";
  EXPECT_EQ(packed.cursorRow, image.cursorRow);
  EXPECT_EQ(packed.cursorColumn, image.cursorColumn);
  EXPECT_EQ(packed.cursorStart, image.cursorStart);
  EXPECT_EQ(packed.cursorEnd, image.cursorEnd);
  EXPECT_EQ(packed.crtcCursorStart, image.crtcCursorStart);
  EXPECT_EQ(packed.crtcCursorEnd, image.crtcCursorEnd);
  EXPECT_EQ(packed.crtcCursorCell, image.crtcCursorCell);
  EXPECT_EQ(packed.lastRow, image.lastRow);
  EXPECT_EQ(packed.videoMode, image.videoMode);
  EXPECT_TRUE(packed.breakVector == image.breakVector);
  EXPECT_TRUE(packed.ctrlCVector == image.ctrlCVector);
  EXPECT_EQ(packed.keysPending, image.keysPending);
}

// With less memory than the image, its BSS and stack and the unpacker's copy take (GBFILL.COM
// keeps all but 24 KiB resident, and DOS gives the .COM the block that is left), the
// unpacker says so and ends with 254 before it moves anything.
TEST_F(DosboxRun, TooLittleMemoryIsRefused) {
  Run(WithErrorLevel({"@echo off", "GBFILL 24", "GLOWBUG > OUT.TXT"}, {}));
  EXPECT_EQ(ExitCode(), "254");
  EXPECT_EQ(session_.ReadFile("OUT.TXT"), "Not enough memory\r\n");
}

// DOSBox's other machines: an EGA, a Hercules card (an MDA's BIOS) and a CGA. Each must be
// refused with a line on standard output and 254 before the screen is touched. DOSBox loads
// the program's character sets even on its CGA machine, so only the display combination call
// tells it apart.
TEST_F(DosboxRun, AdaptersOtherThanAVgaAreRefused) {
  for (const char* machine : {"ega", "hercules", "cga"}) {
    SCOPED_TRACE(machine);
    Run(WithErrorLevel({"@echo off", "GLOWBUG > OUT.TXT"}, {}), {}, machine);
    EXPECT_EQ(ExitCode(), "254");
    EXPECT_EQ(session_.ReadFile("OUT.TXT"), "VGA required\r\n");
  }
}

// The screen during the show, in DOSBox's screenshot, against the rasterizer's pictures of the
// software PC's band frames (every 28 ms wait of the trace, with the page then): rows 0-21,
// the logo, must be those of the frames in the character set the trace had loaded; each of
// the band's rows 22-24 must be that row of one of the frames (the program writes video
// memory in place, without waiting for the retrace, so the screenshot may hold rows of two
// frames).
TEST_F(DosboxRun, ShowScreenshotShowsTheLogoAndTheBand) {
  if (!ProgramWaitsForKey()) GTEST_SKIP() << "no show yet: the program does not wait for a key";
  // A screenshot every 100 ms from 0.4 s until the first key ends the band at 1 s: a busy
  // machine may still be loading the program at the first ones, and one shot that shows the
  // logo and the band is the proof.
  std::vector<std::string> args = TraceKeyArguments();
  args.push_back("--vram");
  const TraceRun trace = RunTrace(args);
  ASSERT_EQ(trace.exitCode, 0) << trace.standardError;
  std::vector<Action> actions;
  for (int ms = 400; ms < ShowKeys[0].atMs; ms += 100) actions.push_back(Action{"GLOWBUG", ms, ""});
  for (const Action& key : ShowKeyActions()) actions.push_back(key);
  const dosbox::Result run = Run({"@echo off", "GLOWBUG"}, actions);
  ASSERT_FALSE(run.screenshots.empty()) << "DOSBox saved no screenshot";

  struct Frame {
    std::vector<uint8_t> vram;
    const trace::KnownFont* font;
    bool cursorHidden;
  };
  std::vector<Frame> frames;
  std::string fontName;
  for (const nlohmann::json& wait : trace.Of("wait")) {
    if (wait.at("ms").get<double>() != 28 || wait.at("t").get<double>() > 3000) continue;
    fontName = wait.at("font").get<std::string>();
    const trace::KnownFont* font = FontNamed(fontName);
    ASSERT_NE(font, nullptr) << "the band runs in a character set the trace does not know";
    frames.push_back(Frame{testing_support::HexBytes(wait.at("vram").get<std::string>()), font,
                           wait.at("cursor").at("hidden").get<bool>()});
  }
  ASSERT_FALSE(frames.empty()) << "the trace shows no band frame";

  constexpr int BandTop = 22;
  std::string seen;
  bool shown = false;
  for (const std::filesystem::path& path : run.screenshots) {
    std::string error;
    const dosbox::IndexImage shot = dosbox::ReadScreenshot(path, error);
    ASSERT_TRUE(error.empty()) << error;
    bool logo = false;
    bool bandRowSeen[3] = {false, false, false};
    for (const Frame& frame : frames) {
      render::TextScreen screen;
      screen.cells = frame.vram.data();
      screen.font = render::Glyphs{frame.font->glyphs, 16};
      screen.cursor.hidden = frame.cursorHidden;
      bool differs[25] = {};
      for (const int cell : dosbox::CellsThatDiffer(shot, screen)) differs[cell / 80] = true;
      logo |= std::find(differs, differs + BandTop, true) == differs + BandTop;
      for (int row = BandTop; row < 25; ++row) bandRowSeen[row - BandTop] |= !differs[row];
    }
    seen += " " + path.filename().string() + ": logo " + (logo ? "yes" : "no") + ", band rows " +
            (bandRowSeen[0] ? "y" : "n") + (bandRowSeen[1] ? "y" : "n") +
            (bandRowSeen[2] ? "y" : "n") + ";";
    shown |= logo && bandRowSeen[0] && bandRowSeen[1] && bandRowSeen[2];
  }
  EXPECT_TRUE(shown) << "no screenshot shows the logo in " << fontName
                     << " and each band row as a frame of the band:" << seen;
}

// The primitives of platform/dos one by one on the real machine (GBPRIMS.COM): far copies of
// 0, 1, 3, 4000 and 4001 bytes with guards around them, the fill, peeks and pokes, every
// register through an interrupt whose vector is chosen at run time, and an interrupt entry
// reached with a foreign DS and from a foreign stack.
TEST_F(DosboxRun, PlatformPrimitivesHoldOnTheRealMachine) {
  Run({"@echo off", "GBPRIMS PRIMS.TXT"});
  bool exists = false;
  const std::string report = session_.ReadFile("PRIMS.TXT", &exists);
  ASSERT_TRUE(exists) << "GBPRIMS.COM wrote no report";
  const char* const checks[] = {"far-address-is-ds-offset",
                                "processor-class",
                                "copy-0",
                                "copy-1",
                                "copy-3",
                                "copy-4000",
                                "copy-4001",
                                "fill-5",
                                "poke-peek",
                                "interrupt-registers",
                                "interrupt-flags",
                                "entry-same-routine-same-slot",
                                "entry-runs-with-program-ds",
                                "entry-keeps-registers",
                                "entry-from-foreign-stack"};
  for (const char* check : checks) {
    const size_t at = report.find(std::string(check) + " ");
    ASSERT_NE(at, std::string::npos) << check << " did not run:\n" << report;
    const std::string line = report.substr(at, report.find('\r', at) - at);
    EXPECT_EQ(line, std::string(check) + " ok");
  }
}

}  // namespace

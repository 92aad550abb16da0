// Start-up: the processor check, the video mode, and nothing on standard output.
#include <gtest/gtest.h>

#include "tests/support/trace_run.h"

namespace {

using testing_support::RunTrace;

// A key a few frames into the band, which otherwise runs until the limit.
const std::string EndBand = "100:1e";

bool IsModeSet(const nlohmann::json& e) {
  return e["n"] == "10" && e["ax"].get<std::string>().substr(0, 2) == "00";
}

struct ModeCase {
  const char* mode;
  bool setsMode3;
};

class StartMode : public testing::TestWithParam<ModeCase> {};

TEST_P(StartMode, OnlyTheEightyColumnColourTextModesStay) {
  const auto run = RunTrace({"--mode", GetParam().mode, "--attr", "1e", "--key", EndBand});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  std::vector<std::string> sets;
  for (const auto& e : run.Of("int"))
    if (IsModeSet(e)) sets.push_back(e["ax"]);
  if (GetParam().setsMode3) {
    EXPECT_EQ(sets, std::vector<std::string>{"0003"});
    // Mode 3 blanks the screen in 07h, so that is what the credits take.
    EXPECT_EQ(run.Last()["attr"], "07");
  } else {
    EXPECT_TRUE(sets.empty());
    EXPECT_EQ(run.Last()["attr"], "17");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, StartMode,
                         testing::Values(ModeCase{"03", false}, ModeCase{"02", false},
                                         ModeCase{"13", true},   // 320x200 graphics
                                         ModeCase{"12", true},   // 640x480 graphics
                                         ModeCase{"00", true},   // 40 columns
                                         ModeCase{"01", true},   // 40 columns
                                         ModeCase{"07", true}),  // monochrome, at B000h
                         [](const auto& p) { return std::string("Mode") + p.param.mode; });

struct ProcessorCase {
  const char* cpu;
  const char* message;
};

class ProcessorCheck : public testing::TestWithParam<ProcessorCase> {};

// GLOWBUG.COM's compiled code needs a 386: an older processor gets its message on standard
// output, exit code 254 and nothing else, on the software PC as on DOS.
TEST_P(ProcessorCheck, AnOlderProcessorGetsTheMessageAndNothingElse) {
  const auto run = RunTrace({"--cpu", GetParam().cpu});
  EXPECT_EQ(run.exitCode, 254);
  const auto out = run.Of("stdout");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["data"], GetParam().message);
  std::vector<std::string> calls;
  for (const auto& e : run.Of("int"))
    calls.push_back(e["n"].get<std::string>() + ":" + e["ax"].get<std::string>().substr(0, 2));
  EXPECT_EQ(calls, (std::vector<std::string>{"21:40", "21:4c"}));
  EXPECT_TRUE(run.Of("console").empty());
  EXPECT_EQ(run.Last()["code"], 254);
}

INSTANTIATE_TEST_SUITE_P(Processors, ProcessorCheck,
                         testing::Values(ProcessorCase{"8086", "CPU > 8086 required\r\n"},
                                         ProcessorCase{"286", "CPU > 80286 required\r\n"}),
                         [](const auto& p) { return std::string("Cpu") + p.param.cpu; });

struct AdapterCase {
  const char* adapter;
  int exitCode;
};

class DisplayCheck : public testing::TestWithParam<AdapterCase> {};

TEST_P(DisplayCheck, OnlyAVgaRunsTheShow) {
  // Right after the processor check the video BIOS is asked for the display combination;
  // without a VGA's answer the run says so and ends before it touches the screen.
  const auto run = RunTrace({"--adapter", GetParam().adapter, "--key", EndBand});
  ASSERT_EQ(run.exitCode, GetParam().exitCode) << run.standardError;
  const auto calls = run.Of("int");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0]["n"], "10");
  EXPECT_EQ(calls[0]["ax"], "1a00");
  if (GetParam().exitCode == 0) {
    EXPECT_TRUE(run.Of("stdout").empty());
    return;
  }
  const auto out = run.Of("stdout");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["data"], "VGA required\r\n");
  std::vector<std::string> rest;
  for (size_t i = 1; i < calls.size(); ++i)
    rest.push_back(calls[i]["n"].get<std::string>() + ":" +
                   calls[i]["ax"].get<std::string>().substr(0, 2));
  EXPECT_EQ(rest, (std::vector<std::string>{"21:40", "21:4c"}));
  EXPECT_TRUE(run.Of("console").empty());
  EXPECT_TRUE(run.Last()["vectors_restored"].get<bool>());
  // The prompt's screen as the software PC starts it: the command, nothing after it.
  EXPECT_EQ(testing_support::ScreenRows(run.Last()["vram"])[0].substr(0, 12), "C:\\>GLOWBUG ");
}

INSTANTIATE_TEST_SUITE_P(Adapters, DisplayCheck,
                         testing::Values(AdapterCase{"vga", 0}, AdapterCase{"ega", 254},
                                         AdapterCase{"cga", 254}, AdapterCase{"mda", 254}),
                         [](const auto& p) { return std::string(p.param.adapter); });

TEST(ProcessorCheck386, RunsTheShow) {
  const auto run = RunTrace({"--cpu", "386", "--key", EndBand});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Of("stdout").empty());
}

TEST(StartUp, RecordsNineteenVectorsAndTakesOverCtrlBreakAndCtrlC) {
  const auto run = RunTrace({"--key", EndBand});
  std::vector<std::string> gets, sets;
  for (const auto& e : run.Of("int")) {
    if (e["n"] != "21") continue;
    const std::string ax = e["ax"];
    if (ax.substr(0, 2) == "35") gets.push_back(ax.substr(2));
    if (ax.substr(0, 2) == "25") sets.push_back(ax.substr(2));
  }
  ASSERT_GE(gets.size(), 19u);
  const std::vector<std::string> recorded(gets.begin(), gets.begin() + 19);
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"00", "02", "1b", "21", "24", "34", "35", "36", "37", "38",
                                      "39", "3a", "3b", "3c", "3d", "3e", "3f", "75", "23"}));
  // DOS's Ctrl-C first, so that its handler is the program's before anything else changes;
  // then the console's Ctrl-Break handler, the guard; then the 19 put back.
  ASSERT_EQ(sets.size(), 3u + 19u);
  EXPECT_EQ(std::vector<std::string>(sets.begin(), sets.begin() + 3),
            (std::vector<std::string>{"23", "1b", "1b"}));
  EXPECT_TRUE(run.Last()["vectors_restored"].get<bool>());
}

}  // namespace

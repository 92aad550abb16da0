// Start-up: the processor check, the video mode, and nothing on standard output.
#include <gtest/gtest.h>

#include "tests/support/trace_run.h"

namespace {

using testing_support::RunTrace;

// A key a few frames into the band, which otherwise runs until the limit.
const std::string EndBand = "100:1e";

// AX comes as four hex digits, so the first two are AH, the BIOS function: "0003" is function 00h,
// set video mode, with mode 3 in AL. Other INT 10h functions do not count.
bool IsModeSet(const nlohmann::json& e) {
  return e["n"] == "10" && e["ax"].get<std::string>().substr(0, 2) == "00";
}

struct ModeCase {
  const char* mode;
  // True expects exactly one mode set, to mode 3; false expects the starting mode to be kept
  // without any.
  bool setsMode3;
};

class StartMode : public testing::TestWithParam<ModeCase> {};

TEST_P(StartMode, OnlyTheEightyColumnColourTextModesStay) {
  // Attribute 1e differs from what a mode set leaves, so the attribute at the end tells a kept
  // screen from a blanked one.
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
    // The background digit 1 of the starting 1e is kept and the foreground becomes 7; a mode set
    // would have lost the 1.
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

TEST(ProcessorCheck, An8086GetsTheMessageAndNothingElse) {
  // The run ends at the message, so it needs no key to end a band.
  const auto run = RunTrace({"--cpu", "8086"});
  EXPECT_EQ(run.exitCode, 254);
  const auto out = run.Of("stdout");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["data"], "CPU > 8086 required\r\n");
  std::vector<std::string> calls;
  for (const auto& e : run.Of("int"))
    calls.push_back(e["n"].get<std::string>() + ":" + e["ax"].get<std::string>().substr(0, 2));
  // Function 40h writes the message and 4Ch ends the program; comparing the whole list rules out
  // any other service call, video and vector calls included.
  EXPECT_EQ(calls, (std::vector<std::string>{"21:40", "21:4c"}));
  EXPECT_TRUE(run.Of("console").empty());
  EXPECT_EQ(run.Last()["code"], 254);
}

TEST(ProcessorCheck, A286OrLaterRunsTheShow) {
  for (const char* cpu : {"286", "386"}) {
    const auto run = RunTrace({"--cpu", cpu, "--key", EndBand});
    EXPECT_EQ(run.exitCode, 0) << cpu;
    EXPECT_TRUE(run.Of("stdout").empty()) << cpu;
  }
}

TEST(StartUp, RecordsNineteenVectorsAndTakesOverCtrlBreakAndCtrlC) {
  const auto run = RunTrace({"--key", EndBand});
  std::vector<std::string> gets, sets;
  for (const auto& e : run.Of("int")) {
    if (e["n"] != "21") continue;
    const std::string ax = e["ax"];
    // AL holds the vector number: 351b asks for vector 1b, 251b sets it.
    if (ax.substr(0, 2) == "35") gets.push_back(ax.substr(2));
    if (ax.substr(0, 2) == "25") sets.push_back(ax.substr(2));
  }
  ASSERT_GE(gets.size(), 19u);
  // More requests may follow the first 19, so only these are compared; the size check above keeps
  // the slice within the list.
  const std::vector<std::string> recorded(gets.begin(), gets.begin() + 19);
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"00", "02", "1b", "21", "23", "24", "34", "35", "36", "37",
                                      "38", "39", "3a", "3b", "3c", "3d", "3e", "3f", "75"}));
  // The console's Ctrl-Break handler, DOS's Ctrl-C, the guard; then the 19 put back.
  ASSERT_EQ(sets.size(), 3u + 19u);
  EXPECT_EQ(std::vector<std::string>(sets.begin(), sets.begin() + 3),
            (std::vector<std::string>{"1b", "23", "1b"}));
  // The 19 final sets are only counted above; this flag covers what they put back.
  EXPECT_TRUE(run.Last()["vectors_restored"].get<bool>());
}

}  // namespace

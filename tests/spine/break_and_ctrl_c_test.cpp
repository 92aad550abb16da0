// Ctrl-Break is swallowed wherever it comes; a Ctrl-C that DOS finds with BREAK on ends the
// run with 255; keystrokes of the show never reach the prompt.
#include <gtest/gtest.h>

#include "tests/support/trace_run.h"

namespace {

using testing_support::RunTrace;
using testing_support::ScreenRows;

// A key a few frames into the band, which otherwise runs until the limit.
const std::string EndBand = "100:1e";

// The service call at which the first console output happens, to place input around it.
int CallOfFirstConsoleOutput() {
  const auto run = RunTrace({"--key", EndBand});
  int calls = 0;
  for (const auto& e : run.events) {
    if (e["ev"] == "int" || e["ev"] == "in") ++calls;
    if (e["ev"] == "console" && e["op"] == "write") return calls + 1;
  }
  return -1;
}

bool ScreenShows(const nlohmann::json& exit, const std::string& text) {
  for (const auto& row : ScreenRows(exit["vram"]))
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST(CtrlBreak, IsSwallowedAtEveryStep) {
  // The runs differ only in where the break lands: before the guard (the first calls),
  // right after it, among the clears and cursor calls, and inside the credit output.
  const auto plain = RunTrace({"--key", EndBand});
  const int total = static_cast<int>(plain.Of("int").size());
  const int credits = CallOfFirstConsoleOutput();
  ASSERT_GT(credits, 0);
  for (const int call : {26, 27, 30, 33, credits, credits + 3, total - 21}) {
    const auto run = RunTrace({"--ctrl-break", "@" + std::to_string(call), "--key", EndBand});
    SCOPED_TRACE("Ctrl-Break at service call " + std::to_string(call));
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const auto& exit = run.Last();
    EXPECT_TRUE(exit["break_seen"].get<bool>());
    EXPECT_TRUE(exit["vectors_restored"].get<bool>());
    EXPECT_FALSE(ScreenShows(exit, "^C"));
    EXPECT_TRUE(run.Of("stdout").empty());
    EXPECT_EQ(run.Of("raise").size(), 1u);
  }
}

TEST(CtrlBreak, BeforeTheConsoleTakesItReachesOnlyTheBios) {
  // At the first call the BIOS's own INT 1Bh (an IRET) is still in force.
  const auto run = RunTrace({"--ctrl-break", "@1", "--key", EndBand});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.Last()["break_seen"].get<bool>());
  EXPECT_FALSE(ScreenShows(run.Last(), "^C"));
}

TEST(Keyboard, WhatWasTypedBeforeTheFlushNeverReachesThePrompt) {
  const auto run = RunTrace({"--type", "@2:dir\\r", "--key", EndBand});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Of("key").size(), 10u);
  EXPECT_EQ(run.Last()["keys_pending"], 0);
}

struct CtrlCCase {
  bool breakOn;
  int exitCode;
};

class CtrlC : public testing::TestWithParam<CtrlCCase> {};

TEST_P(CtrlC, EndsTheRunOnlyWhenDosLooksForIt) {
  // Pending at the guard's DOS requests (35h, 25h): checked only with BREAK on.
  std::vector<std::string> args = {"--ctrl-c", "@24", "--key", EndBand};
  if (GetParam().breakOn) args.push_back("--break-on");
  const auto run = RunTrace(args);
  ASSERT_EQ(run.exitCode, GetParam().exitCode) << run.standardError;
  const auto& exit = run.Last();
  EXPECT_EQ(exit["code"], GetParam().exitCode);
  EXPECT_TRUE(exit["vectors_restored"].get<bool>());
  EXPECT_FALSE(ScreenShows(exit, "^C"));
  // Whichever way it ends, the prompt gets its cursor back.
  EXPECT_FALSE(exit["cursor"]["hidden"].get<bool>());
  if (GetParam().breakOn) {
    ASSERT_EQ(run.Of("raise").size(), 1u);
    EXPECT_EQ(run.Of("raise")[0]["n"], "23");
    EXPECT_TRUE(run.Of("console").size() < 4u);  // stopped before the credits
  } else {
    EXPECT_TRUE(run.Of("raise").empty());
    EXPECT_EQ(exit["keys_pending"], 0);  // the ^C went with the flush
  }
}

INSTANTIATE_TEST_SUITE_P(Break, CtrlC, testing::Values(CtrlCCase{true, 255}, CtrlCCase{false, 0}),
                         [](const auto& p) { return p.param.breakOn ? "On" : "Off"; });

TEST(CtrlC, PendingAtTheFlushGoesWithItEvenWithBreakOn) {
  // Function 0Ch is never checked: a ^C waiting there is dropped, and the run ends with 0.
  const auto plain = RunTrace({"--key", EndBand});
  int call = 0, flushCall = -1;
  for (const auto& e : plain.events) {
    if (e["ev"] == "int" || e["ev"] == "in") ++call;
    if (e["ev"] == "int" && e["ax"] == "0c02") flushCall = call;
  }
  ASSERT_GT(flushCall, 0);
  const auto run =
      RunTrace({"--break-on", "--ctrl-c", "@" + std::to_string(flushCall - 1), "--key", EndBand});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Of("raise").empty());
}

}  // namespace

namespace {

TEST(CtrlBreak, BeforeTheGuardTheConsoleEndsTheRunAtItsNextOutput) {
  // Between the console's own handler (call 22) and the guard (calls 24-25) a break reaches
  // the console, which acts at its first text: "^C", a line end, exit 255.
  const auto run = testing_support::RunTrace({"--ctrl-break", "@23", "--key", EndBand});
  ASSERT_EQ(run.exitCode, 255) << run.standardError;
  const auto& exit = run.Last();
  EXPECT_FALSE(exit["break_seen"].get<bool>());
  EXPECT_TRUE(exit["vectors_restored"].get<bool>());
  const auto rows = testing_support::ScreenRows(exit["vram"]);
  EXPECT_EQ(rows[0].substr(0, 2), "^C");
  EXPECT_EQ(exit["cursor"]["row"], 1);
  EXPECT_FALSE(exit["cursor"]["hidden"].get<bool>());
  EXPECT_EQ(exit["keys_pending"], 0);
}

}  // namespace

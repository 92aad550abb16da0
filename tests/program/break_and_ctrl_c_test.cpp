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
  for (const int call : {27, 28, 31, 34, credits, credits + 3, total - 21}) {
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
  std::vector<std::string> args = {"--ctrl-c", "@25", "--key", EndBand};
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

// Start-up's service calls in order, up to the break guard's, with the end a Ctrl-C (BREAK
// on) pressed at that call comes to. DOS finds it at the first DOS request from there on:
// until the one that sets 23h is served DOS's own handler ends the process with 0, nothing
// changed yet; from then on the program's handler ends it with 255, every vector back.
struct StartRequest {
  const char* n;
  const char* ax;
  int ctrlCExit;
};

constexpr StartRequest StartRequests[] = {
    {"10", "1a00", 0},   {"21", "3500", 0},   {"21", "3502", 0},   {"21", "351b", 0},
    {"21", "3521", 0},   {"21", "3524", 0},   {"21", "3534", 0},   {"21", "3535", 0},
    {"21", "3536", 0},   {"21", "3537", 0},   {"21", "3538", 0},   {"21", "3539", 0},
    {"21", "353a", 0},   {"21", "353b", 0},   {"21", "353c", 0},   {"21", "353d", 0},
    {"21", "353e", 0},   {"21", "353f", 0},   {"21", "3575", 0},   {"21", "3523", 0},
    {"21", "2523", 0},   {"10", "0f00", 255}, {"10", "0800", 255}, {"21", "251b", 255},
    {"21", "351b", 255}, {"21", "251b", 255}};
constexpr int StartRequestCount = sizeof StartRequests / sizeof StartRequests[0];

// The run's first service calls must be the table's, or the cases test other calls.
bool StartIsTheTables() {
  const auto run = RunTrace({"--key", EndBand});
  int i = 0;
  for (const auto& e : run.events) {
    if (i == StartRequestCount) return true;
    if (e["ev"] == "in") return false;
    if (e["ev"] != "int") continue;
    if (e["n"] != StartRequests[i].n || e["ax"] != StartRequests[i].ax) return false;
    ++i;
  }
  return false;
}

// Whatever ends the run, nothing of the program may stay hooked.
void ExpectNothingLeftBehind(const nlohmann::json& exit) {
  EXPECT_TRUE(exit["vectors_restored"].get<bool>());
  EXPECT_TRUE(exit["vectors_into_program"].empty()) << exit["vectors_into_program"].dump();
}

class StartUp : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { startIsTheTables_ = StartIsTheTables(); }
  static bool startIsTheTables_;
};
bool StartUp::startIsTheTables_ = false;

TEST_P(StartUp, CtrlCWithBreakOnLeavesNoVectorBehind) {
  ASSERT_TRUE(startIsTheTables_) << "start-up's service calls are not those of the table";
  const StartRequest& request = StartRequests[GetParam()];
  const auto run =
      RunTrace({"--break-on", "--ctrl-c", "@" + std::to_string(GetParam() + 1), "--key", EndBand});
  ASSERT_EQ(run.exitCode, request.ctrlCExit) << run.standardError;
  ASSERT_EQ(run.Of("raise").size(), 1u);
  EXPECT_EQ(run.Of("raise")[0]["n"], "23");
  const auto& exit = run.Last();
  EXPECT_EQ(exit["code"], request.ctrlCExit);
  ExpectNothingLeftBehind(exit);
  EXPECT_TRUE(run.Of("console").size() < 4u);  // stopped before the credits
  // Neither character set nor cursor shape was touched before start-up's end: the end has
  // nothing of the display to put back.
  bool raised = false;
  for (const auto& e : run.events) {
    raised = raised || e["ev"] == "raise";
    if (raised && e["ev"] == "int" && e["n"] == "10")
      ADD_FAILURE() << "INT 10h AX=" << e["ax"] << " after the Ctrl-C";
  }
}

TEST_P(StartUp, CtrlBreakIsSwallowed) {
  ASSERT_TRUE(startIsTheTables_) << "start-up's service calls are not those of the table";
  const auto run =
      RunTrace({"--ctrl-break", "@" + std::to_string(GetParam() + 1), "--key", EndBand});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const auto& exit = run.Last();
  EXPECT_EQ(exit["code"], 0);
  ExpectNothingLeftBehind(exit);
  EXPECT_FALSE(ScreenShows(exit, "^C"));
  EXPECT_TRUE(ScreenShows(exit, "Greets to"));  // the whole show and the credits
  EXPECT_EQ(exit["keys_pending"], 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, StartUp, testing::Range(0, StartRequestCount), [](const auto& p) {
  return "Call" + std::to_string(p.param + 1) + "Ax" + StartRequests[p.param].ax;
});

}  // namespace

namespace {

// The end's requests in order: the recorded vectors put back, Ctrl-C's 23h last, then the
// exit. A Ctrl-C that DOS finds in one of them (BREAK on) is a case of its own: up to the
// last restore the program's handler is in force and the end starts over, so the run ends
// with 255 and every vector back; in the exit request DOS's own handler is back, and the
// process ends with its code 0.
struct EndRequest {
  const char* ax;
  int exitCode;
};

constexpr EndRequest EndRequests[] = {{"2500", 255}, {"2502", 255}, {"251b", 255}, {"2521", 255},
                                      {"2524", 255}, {"2534", 255}, {"2535", 255}, {"2536", 255},
                                      {"2537", 255}, {"2538", 255}, {"2539", 255}, {"253a", 255},
                                      {"253b", 255}, {"253c", 255}, {"253d", 255}, {"253e", 255},
                                      {"253f", 255}, {"2575", 255}, {"2523", 255}, {"4c00", 0}};
constexpr int EndRequestCount = sizeof EndRequests / sizeof EndRequests[0];

const std::vector<std::string> EndAfterKey = {"--key", "500:1e", "--break-on"};

// The service call (counted from 1) of each of the end's requests in a run without Ctrl-C.
std::vector<int> CallsOfTheEnd() {
  const auto run = RunTrace(EndAfterKey);
  std::vector<std::pair<int, std::string>> requests;
  int call = 0;
  for (const auto& e : run.events) {
    if (e["ev"] != "int" && e["ev"] != "in") continue;
    ++call;
    if (e["ev"] == "int" && e["n"] == "21") requests.emplace_back(call, e["ax"]);
  }
  std::vector<int> calls;
  if (requests.size() < EndRequestCount) return calls;
  for (size_t i = requests.size() - EndRequestCount; i < requests.size(); ++i) {
    if (requests[i].second != EndRequests[calls.size()].ax) return {};
    calls.push_back(requests[i].first);
  }
  return calls;
}

class CtrlCInTheEnd : public testing::TestWithParam<int> {};

TEST_P(CtrlCInTheEnd, EndsWithTheProgramsCodeUntilTheLastRestore) {
  static const std::vector<int> calls = CallsOfTheEnd();
  ASSERT_EQ(calls.size(), static_cast<size_t>(EndRequestCount))
      << "the end's DOS requests are not those of the table";
  const EndRequest& request = EndRequests[GetParam()];
  // Ctrl and C go down at the request itself, before DOS serves it.
  std::vector<std::string> args = EndAfterKey;
  args.insert(args.end(), {"--ctrl-c", "@" + std::to_string(calls[GetParam()])});
  const auto run = RunTrace(args);
  ASSERT_EQ(run.exitCode, request.exitCode) << run.standardError;
  ASSERT_EQ(run.Of("raise").size(), 1u);
  EXPECT_EQ(run.Of("raise")[0]["n"], "23");
  // DOS found it in that request, not in a later one.
  int call = 0;
  for (const auto& e : run.events) {
    if (e["ev"] == "int" || e["ev"] == "in") ++call;
    if (e["ev"] == "raise") break;
  }
  EXPECT_EQ(call, calls[GetParam()]);
  const auto& exit = run.Last();
  EXPECT_EQ(exit["code"], request.exitCode);
  EXPECT_TRUE(exit["vectors_restored"].get<bool>());
  EXPECT_FALSE(exit["cursor"]["hidden"].get<bool>());
  EXPECT_EQ(exit["font"], "text");
}

INSTANTIATE_TEST_SUITE_P(Requests, CtrlCInTheEnd, testing::Range(0, EndRequestCount),
                         [](const auto& p) { return std::string("Ax") + EndRequests[p.param].ax; });

}  // namespace

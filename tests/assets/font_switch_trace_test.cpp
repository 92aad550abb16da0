// Font switching seen in whole runs of the program (glowbug-trace as a child process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/trace_run.h"

namespace {

using testing_support::RunTrace;
using testing_support::TraceRun;

// A key after a second ends the band; the limit stops a run that would not end.
const std::vector<std::string> Ordinary = {"--key", "1000:1e", "--limit", "60000"};

std::vector<std::string> With(std::vector<std::string> extra) {
  std::vector<std::string> args = Ordinary;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

bool IsFontLoad(const nlohmann::json& e) {
  return e.value("ev", "") == "int" && e.value("n", "") == "10" && e.value("ax", "") == "1110";
}

TEST(FontSwitchRun, LoadsTheTitleSetThenTheTextSetWithTheSameRegisters) {
  const TraceRun run = RunTrace(Ordinary);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  std::vector<nlohmann::json> loads;
  for (const auto& e : run.events)
    if (IsFontLoad(e)) loads.push_back(e);
  ASSERT_EQ(loads.size(), 2u);
  for (const auto& load : loads) {
    EXPECT_EQ(load["bx"], "1000");
    EXPECT_EQ(load["cx"], "0100");
    EXPECT_EQ(load["dx"], "0000");
  }
  EXPECT_EQ(loads[0]["es"], loads[1]["es"]) << "both sets lie in the program's data";
  EXPECT_NE(loads[0]["bp"], loads[1]["bp"]);
}

// Which set the VGA holds: the title set from its load to the text set's load, the text set
// from then on and at the end.
TEST(FontSwitchRun, TheShowIsInTheTitleSetAndTheEndInTheTextSet) {
  const TraceRun run = RunTrace(Ordinary);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  int loadsSeen = 0;
  int waitsChecked = 0;
  for (const auto& e : run.events) {
    if (IsFontLoad(e)) ++loadsSeen;
    if (e.value("ev", "") == "wait" && loadsSeen > 0) {
      EXPECT_EQ(e["font"], loadsSeen == 1 ? "title" : "text") << e.dump();
      ++waitsChecked;
    }
  }
  EXPECT_EQ(loadsSeen, 2);
  EXPECT_EQ(run.Last()["ev"], "exit");
  EXPECT_EQ(run.Last()["font"], "text");
  RecordProperty("waits_checked", waitsChecked);
}

// The credit attribute that the loaders' text colour leaves, by the attribute under the
// cursor at start. The colour is set before each load.
TEST(FontSwitchRun, TextAttributeByStartAttribute) {
  const struct {
    const char* start;
    const char* credits;
  } table[] = {{"07", "07"}, {"1f", "17"}, {"0f", "07"}, {"70", "70"}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::string("--attr ") + row.start);
    const TraceRun run = RunTrace(With({"--attr", row.start}));
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const nlohmann::json* previous = nullptr;
    int loads = 0;
    for (const auto& e : run.events) {
      if (IsFontLoad(e)) {
        ++loads;
        ASSERT_NE(previous, nullptr);
        EXPECT_EQ((*previous)["ev"], "console");
        EXPECT_EQ((*previous)["op"], "textcolor");
      }
      if (e.value("ev", "") == "console" || e.value("ev", "") == "int") previous = &e;
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(run.Last()["attr"], row.credits);
  }
}

}  // namespace

// glowbug-trace's command line: a bad option is exit 2 with a one-line reason.
#include <gtest/gtest.h>

#include "tests/support/trace_run.h"

namespace {

using testing_support::RunTrace;

class BadOption : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadOption, IsRefusedWithExitTwo) {
  const auto run = RunTrace(GetParam());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.events.empty());
  EXPECT_NE(run.standardError.find("glowbug-trace: "), std::string::npos) << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOption,
    testing::Values(
        std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"--attr"},
        std::vector<std::string>{"--attr", "1ff"}, std::vector<std::string>{"--cpu", "68000"},
        std::vector<std::string>{"--limit", "-5"}, std::vector<std::string>{"--key", "100"},
        std::vector<std::string>{"--key", "100:9e"},  // a break code
        std::vector<std::string>{"--key", "@0:1e"}, std::vector<std::string>{"--type", "0:hello!"},
        std::vector<std::string>{"--ctrl-break", "soon"},
        std::vector<std::string>{"--adapter", "hercules"}),
    [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST(Trace, EveryLineIsAnEventAndTheLastIsTheExit) {
  const auto run = RunTrace({"--vram", "--key", "100:1e"});
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.events.empty());
  for (const auto& e : run.events) EXPECT_TRUE(e.contains("ev")) << e.dump();
  EXPECT_EQ(run.Last()["ev"], "exit");
  EXPECT_EQ(run.Last()["vram"].get<std::string>().size(), 16384u);
}

}  // namespace

namespace {

TEST(Trace, StopsAtTheLimitWithExit124) {
  // No key: the band runs until the limit of virtual time.
  const auto run = testing_support::RunTrace({"--limit", "1000"});
  EXPECT_EQ(run.exitCode, 124);
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.Last()["ev"], "limit");
  EXPECT_EQ(run.Last()["t"], 1000);
  EXPECT_TRUE(run.Of("exit").empty());
  for (const auto& wait : run.Of("wait")) EXPECT_LE(wait["t"].get<double>(), 1000.0);
}

}  // namespace

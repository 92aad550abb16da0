// glowbug-trace's command line: a bad option is exit 2 with a one-line reason; the show
// options play a person's show, read as every tool reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/child_process.h"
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

namespace {

// A person's show in the trace: a logo of 31 rows without SAUCE, its width given by
// --columns and its window by --logo-at, the same note as glowbug-make's once on standard
// error, the window in video memory during the band and the program's title set named as the
// trace names the built-in one. A show's file that cannot be used is exit 1, before any event.
TEST(Trace, PlaysAPersonsShowFromTheShowOptions) {
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-trace-show");
  const std::string logo = folder + "/logo.bin";
  std::vector<char> cells;
  for (int row = 0; row < 31; ++row)
    for (int column = 0; column < 80; ++column) {
      cells.push_back(static_cast<char>(0x41 + row));
      cells.push_back(static_cast<char>(0x11 + column % 15));
    }
  std::ofstream(logo, std::ios::binary)
      .write(cells.data(), static_cast<std::streamsize>(cells.size()));

  const auto run = RunTrace(
      {"--logo", logo, "--columns", "80", "--logo-at", "0,5", "--limit", "3000", "--vram"});
  EXPECT_EQ(run.exitCode, 124) << run.standardError;
  EXPECT_EQ(run.standardError, "glowbug-trace: " + logo +
                                   ": the logo takes columns 0-79 of 80 and rows 5-29 of 31 "
                                   "(--logo-at COLUMN,ROW chooses)\n");
  const auto waits = run.Of("wait");
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.back()["font"], "title");
  const std::vector<uint8_t> vram = testing_support::HexBytes(waits.back()["vram"]);
  // The band's three rows at the bottom are the banner's.
  for (int row = 0; row < 22; ++row)
    for (int column = 0; column < 80; ++column) {
      const size_t at = static_cast<size_t>(row * 80 + column) * 2;
      ASSERT_EQ(vram[at], 0x41 + 5 + row) << column << "," << row;
      ASSERT_EQ(vram[at + 1], 0x11 + column % 15) << column << "," << row;
    }

  const auto refused = RunTrace({"--logo", logo});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.events.empty());
  EXPECT_EQ(refused.standardError,
            "glowbug-trace: " + logo +
                ": 2480 cells do not make whole rows of 160; --columns N gives its width\n");
  std::filesystem::remove_all(folder);
}

}  // namespace

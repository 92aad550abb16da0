// The credit output: both clears, every cell's attribute, the four lines on rows 0-3, row 4
// blank, the cursor at row 5 column 0, for the attributes a prompt may leave under the cursor.
#include <gtest/gtest.h>

#include "loader/credit_lines.h"
#include "tests/support/trace_run.h"

namespace {

using testing_support::HexBytes;
using testing_support::RunTrace;
using testing_support::ScreenRows;

// A key a few frames into the band, which otherwise runs until the limit.
const std::string EndBand = "100:1e";

struct CreditCase {
  const char* startAttr;
  uint8_t firstClear;  // step 2: the start attribute without its blink bit
  uint8_t creditAttr;  // steps 11 and 14
};

class Credits : public testing::TestWithParam<CreditCase> {};

TEST_P(Credits, StandOnRowsZeroToThreeInTheCreditAttribute) {
  const CreditCase c = GetParam();
  const auto run = RunTrace({"--attr", c.startAttr, "--key", EndBand});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  std::vector<uint8_t> clears;
  for (const auto& e : run.Of("int"))
    if (e["n"] == "10" && e["ax"].get<std::string>().substr(0, 2) == "06")
      clears.push_back(
          static_cast<uint8_t>(std::stoi(e["bx"].get<std::string>().substr(0, 2), nullptr, 16)));
  ASSERT_EQ(clears.size(), 2u);
  EXPECT_EQ(clears[0], c.firstClear);
  EXPECT_EQ(clears[1], c.creditAttr);

  const auto& exit = run.Last();
  ASSERT_EQ(exit["ev"], "exit");
  const auto rows = ScreenRows(exit["vram"]);
  for (int r = 0; r < CreditLineCount; ++r) {
    std::string expected = CreditLines[r];
    expected.resize(80, ' ');
    EXPECT_EQ(rows[static_cast<size_t>(r)], expected) << "row " << r;
  }
  for (size_t r = 4; r < 25; ++r) EXPECT_EQ(rows[r], std::string(80, ' ')) << "row " << r;

  const auto bytes = HexBytes(exit["vram"]);
  for (int cell = 0; cell < 2000; ++cell)
    ASSERT_EQ(bytes[static_cast<size_t>(cell * 2 + 1)], c.creditAttr) << "cell " << cell;

  EXPECT_EQ(HexBytes(exit["attr"]), std::vector<uint8_t>{c.creditAttr});
  EXPECT_EQ(exit["cursor"]["row"], 5);
  EXPECT_EQ(exit["cursor"]["col"], 0);
  // CursorOn's bar on lines 5-6 of the CGA's 8, as the VGA draws it on 16-line cells.
  EXPECT_EQ(exit["cursor"]["type"], "0506");
  EXPECT_EQ(exit["cursor"]["start"], 13);
  EXPECT_EQ(exit["cursor"]["end"], 14);
  EXPECT_EQ(exit["cursor"]["hidden"], false);
}

INSTANTIATE_TEST_SUITE_P(StartAttributes, Credits,
                         testing::Values(CreditCase{"07", 0x07, 0x07},  // the usual prompt
                                         CreditCase{"1f", 0x1F, 0x17},  // white on blue
                                         CreditCase{"8f", 0x0F, 0x07},  // blinking white
                                         // light grey on light grey would hide the text
                                         CreditCase{"70", 0x70, 0x70}),
                         [](const auto& p) { return std::string("Attr") + p.param.startAttr; });

TEST(Credits, GoThroughTheConsoleWithLineEnds) {
  const auto run = RunTrace({"--key", EndBand});
  std::vector<std::string> ops;
  for (const auto& e : run.Of("console")) {
    std::string op = e["op"];
    if (op == "write") op += ":" + e["arg"].get<std::string>();
    ops.push_back(op);
  }
  const std::vector<std::string> expected = {"clear",
                                             "textcolor",
                                             "clear",
                                             "textcolor",
                                             std::string("write:") + CreditLines[0],
                                             "lineend",
                                             std::string("write:") + CreditLines[1],
                                             "lineend",
                                             std::string("write:") + CreditLines[2],
                                             "lineend",
                                             std::string("write:") + CreditLines[3],
                                             "lineend",
                                             "lineend"};
  EXPECT_EQ(ops, expected);
  EXPECT_TRUE(run.Of("stdout").empty());
}

TEST(CreditLines, AreTheProgramsOwnWords) {
  // Line 1 starts at column 0; lines 2-4 carry 13 blanks before their first character.
  EXPECT_STREQ(CreditLines[0], "GLOWBUG ANSi loader - logo and scroller drawn by EJ");
  for (int i = 1; i < CreditLineCount; ++i) {
    const std::string line = CreditLines[i];
    EXPECT_EQ(line.find_first_not_of(' '), 13u) << line;
  }
  for (const char* line : CreditLines) {
    const std::string text = line;
    EXPECT_LT(text.size(), 80u) << text;
    EXPECT_NE(text.back(), ' ') << text;
    for (const char ch : text) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << text;
  }
}

}  // namespace

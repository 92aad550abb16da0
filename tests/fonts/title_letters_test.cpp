// TitleFont's hand-drawn letters against TextFont's ordinary ones: thinner, lighter, and with
// heights that wander.
#include <gtest/gtest.h>

#include <string>

#include "tests/fonts/font_files.h"

namespace {

using font_files::FirstRow;
using font_files::Font;
using font_files::LastRow;
using font_files::ReadAsset;

const std::string kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLetters = kCapitals + "abcdefghijklmnopqrstuvwxyz";

// Both fonts are loaded afresh for each test. A fatal failure in SetUp keeps the test body from
// running, so a missing or short file never reaches the per-letter checks.
class TitleLetters : public testing::Test {
 protected:
  void SetUp() override {
    title_ = ReadAsset("TitleFont.f16");
    text_ = ReadAsset("TextFont.f16");
    ASSERT_EQ(title_.size(), 4096u);
    ASSERT_EQ(text_.size(), 4096u);
  }
  // The cast comes before the division so that the fraction survives: 741 lit pixels over 26
  // capitals give 28.5, not 28.
  static double AverageCapitalPixels(const Font& font) {
    int total = 0;
    for (char c : kCapitals) total += font_files::LitCount(font, c);
    return static_cast<double>(total) / kCapitals.size();
  }
  Font title_, text_;
};

TEST_F(TitleLetters, CapitalsHaveAbout28LitPixelsAgainst39) {
  EXPECT_NEAR(AverageCapitalPixels(title_), 28, 2);
  EXPECT_NEAR(AverageCapitalPixels(text_), 39, 2);
}

TEST_F(TitleLetters, StrokesAreMostlyOnePixelWide) {
  // The comparison is strict: with 100 two-pixel runs, 200 one-pixel runs fail and 201 pass.
  const auto runs = font_files::ShortRuns(title_, kLetters + "0123456789");
  EXPECT_GT(runs.one, 2 * runs.two) << runs.one << " one-pixel runs, " << runs.two << " two";
}

TEST_F(TitleLetters, CapitalHeightsWander) {
  std::set<int> tops, bottoms;
  for (char c : kCapitals) {
    EXPECT_GE(FirstRow(title_, c), 1) << c;
    EXPECT_LE(FirstRow(title_, c), 3) << c;
    EXPECT_GE(LastRow(title_, c), 10) << c;
    EXPECT_LE(LastRow(title_, c), 14) << c;
    tops.insert(FirstRow(title_, c));
    bottoms.insert(LastRow(title_, c));
  }
  // With the loop's bounds of 1 to 3, three distinct tops mean that each of those rows starts some
  // capital. Bottoms may take five values, 10 to 14, and one may go unused.
  EXPECT_EQ(tops.size(), 3u);
  EXPECT_GE(bottoms.size(), 4u);
}

// A flourish carries a letter above or below the rows its ordinary shape spans.
TEST_F(TitleLetters, SeveralLettersCarryAFlourish) {
  // Collecting the letters rather than a count lets a failure name them; a letter outside at both
  // ends is added once.
  std::string flourished;
  for (char c : kLetters)
    if (FirstRow(title_, c) < FirstRow(text_, c) || LastRow(title_, c) > LastRow(text_, c))
      flourished += c;
  EXPECT_GE(flourished.size(), 6u) << flourished;
}

}  // namespace

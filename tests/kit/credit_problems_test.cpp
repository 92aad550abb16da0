// The credits text with several problems at once: every one said in the one message, each
// character with its line and column and, where code page 437 has a plain stand-in, the
// stand-in; --transliterate puts the stand-ins in and leaves the rest refused.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/files/file_error.h"
#include "common/show/credit_text.h"
#include "tests/support/case_name.h"

namespace {

struct Credits {
  const char* name;
  std::string text;
  bool transliterate;
  std::vector<std::string> said;   // parts of the one message; empty: read
  std::vector<std::string> lines;  // the lines read, code page 437 bytes
};

class CreditProblems : public testing::TestWithParam<Credits> {};

TEST_P(CreditProblems, AreAllSaidOrTheStandInsTaken) {
  const Credits c = GetParam();
  const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
  int replaced = -1;
  try {
    const show::CreditText lines = show::ParseCreditLines(
        std::span(bytes, c.text.size()), "credits.txt", c.transliterate, &replaced);
    EXPECT_TRUE(c.said.empty()) << "read, where a problem was due";
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(std::string(lines[i].data()), c.lines[i]) << "line " << i + 1;
  } catch (const files::FileError& error) {
    const std::string message = error.what();
    ASSERT_FALSE(c.said.empty()) << message;
    EXPECT_EQ(message.find("credits.txt: "), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    for (const std::string& part : c.said)
      EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
  }
}

// "\xF9" is code page 437's bullet operator, the bullet's stand-in.
INSTANTIATE_TEST_SUITE_P(
    Texts, CreditProblems,
    testing::Values(
        Credits{
            "four characters on two lines",
            "Art \xC2\xA9 2026 \xE2\x80\x9CGl\xC3\xB8w\xE2\x80\x9D\nby \xC3\x98ystein\n",
            false,
            {"5 characters are not of code page 437", "line 1, column 5 U+00A9 (stand-in \"(c)\")",
             "line 1, column 12 U+201C (stand-in \"\"\")",
             "line 1, column 15 U+00F8 (stand-in \"o\")",
             "line 1, column 17 U+201D (stand-in \"\"\")",
             "line 2, column 4 U+00D8 (stand-in \"0\")", "--transliterate puts the stand-ins in"},
            {}},
        Credits{"taken by --transliterate",
                "Art \xC2\xA9 2026 \xE2\x80\x9CGl\xC3\xB8w\xE2\x80\x9D\nby \xC3\x98ystein "
                "\xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA2\n",
                true,
                {},
                {"Art (c) 2026 \"Glow\"", "by 0ystein - - \xF9"}},
        Credits{"one without a stand-in among those with one",
                "\xC2\xA9 \xF0\x9F\x98\x80\n",
                true,
                {"line 1, column 3: U+1F600 is not a character of code page 437"},
                {}},
        Credits{"every kind of problem at once",
                "ok\n" + std::string(80, 'x') + "\nbad \xFF byte\n\xE2\x82\xAC\n5\n",
                false,
                {"line 4, column 1: U+20AC (stand-in \"EUR\")", "line 2 is longer than 79",
                 "line 3, column 5: not UTF-8", "more than 4 lines"},
                {}},
        Credits{"a stand-in that makes the line too long",
                std::string(77, 'x') + "\xC2\xA9\n",
                true,
                {"line 1 is longer than 79"},
                {}},
        Credits{"a character of code page 437 needs no stand-in",
                "\xC3\xA9t\xC3\xA9 \xC2\xBD\n",
                false,
                {},
                {"\x82t\x82 \xAB"}}),
    testing_support::CaseName<Credits>);

}  // namespace

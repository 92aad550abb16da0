// Typed banners: TheDraw fonts the test writes, of each type, drawn as the banner's cells; a
// character a font lacks; fonts damaged in their header and their table, each one line; the
// font Glowbug ships, drawn; and a typed banner laid out as the same cells drawn in a file.
#include "common/show/typed_banner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/artfiles/tdf_font.h"
#include "common/files/file_error.h"
#include "common/show/show_reader.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

namespace {

using kit_test::TdfFile;
using kit_test::TdfLetter;
using Bytes = std::vector<uint8_t>;

const std::filesystem::path Source = GLOWBUG_SOURCE_DIR;

std::string Scratch() {
  static const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-typed-banner");
  return folder;
}

// The cells a banner must hold: its rows as code page 437 bytes, and each cell's attribute
// (one a row for all of it when the row's string has one character).
struct Expected {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes;
};

void ExpectCells(const show::TypedBanner& banner, const Expected& expected) {
  ASSERT_EQ(banner.height, static_cast<int>(expected.rows.size()));
  for (size_t row = 0; row < expected.rows.size(); ++row) {
    ASSERT_EQ(banner.width, static_cast<int>(expected.rows[row].size())) << "row " << row;
    for (int column = 0; column < banner.width; ++column) {
      const uint8_t* cell = banner.cells.data() + (row * banner.width + column) * 2;
      const std::vector<uint8_t>& attributes = expected.attributes[row];
      const uint8_t attribute = attributes.size() == 1 ? attributes[0] : attributes[column];
      EXPECT_EQ(cell[0], static_cast<uint8_t>(expected.rows[row][column]))
          << "row " << row << " column " << column;
      EXPECT_EQ(cell[1], attribute) << "row " << row << " column " << column;
    }
  }
}

constexpr uint8_t Blank = 0x0F;

struct DrawCase {
  const char* name;
  Bytes font;
  std::string text;
  int colour;  // -1: none given
  Expected cells;
  std::string missing;
};

std::vector<DrawCase> DrawCases() {
  // A block font: 'A' two wide with a short second row, 'B' one wide, spacing 1.
  const Bytes block =
      TdfFile("BLOCK", 1, 1, {{'A', 2, {"\xDB\xDF", "\xDC"}}, {'B', 1, {"X", "Y"}}});
  return {
      {"BlockLettersInTheColourGiven",
       block,
       "AB",
       0x1E,
       {{"\xDB\xDF X", "\xDC  Y"}, {{0x1E, 0x1E, Blank, 0x1E}, {0x1E, Blank, Blank, 0x1E}}},
       ""},
      {"BlockLettersWhiteOnBlackByDefault",
       block,
       "BA",
       -1,
       {{"X \xDB\xDF", "Y \xDC "}, {{0x0F}, {0x0F}}},
       ""},
      {"ASpaceIsHalfTheWidestLetter",
       block,
       "A A",
       -1,
       {{"\xDB\xDF \xDB\xDF", "\xDC  \xDC "}, {{0x0F}, {0x0F}}},
       ""},
      {"LowerCaseDrawnAsCapitalsAndMissingOnesNamedOnce",
       block,
       "a~b\xC3\xA9~",
       -1,
       {{"\xDB\xDF X", "\xDC  Y"}, {{0x0F}, {0x0F}}},
       "'~', '\xC3\xA9'"},
      {"ColourLettersKeepTheirOwnColours",
       TdfFile("COLOUR", 2, 0,
               {{'C', 2, {"ab", "c"}, {{0x4E, 0x1F}, {0x02}}}, {'D', 1, {"d"}, {{0x70}}}}),
       "CD",
       0x07,
       {{"abd", "c  "}, {{0x4E, 0x1F, 0x70}, {0x02, Blank, Blank}}},
       ""},
      {"ALetterIsAsLargeAsItsRowsDraw",
       [] {
         // Declared 200 wide and 100 high, as fonts in the wild declare what they never draw.
         Bytes font = TdfFile("LIES", 1, 0, {{'L', 1, {"ab", "cd", ""}}});
         font[233] = 200;
         font[234] = 100;
         return font;
       }(),
       "L",
       -1,
       {{"ab", "cd"}, {{0x0F}, {0x0F}}},
       ""},
      {"OutlineLettersAreLinePieces",
       TdfFile("OUTLINE", 0, 0, {{'O', 3, {"CAD", "B@B", "EAF"}}}),
       "O",
       0x0B,
       {{"\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"}, {{0x0B}, {0x0B}, {0x0B}}},
       ""},
  };
}

class DrawsTheText : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawsTheText, AsTheBannersCells) {
  const DrawCase& c = GetParam();
  const artfiles::TdfFont font = artfiles::ParseTdf(c.font, "font.tdf");
  const show::TypedBanner banner = show::DrawTypedBanner(
      font, c.text,
      c.colour < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(c.colour)));
  ExpectCells(banner, c.cells);
  EXPECT_EQ(banner.missing, c.missing);
}

INSTANTIATE_TEST_SUITE_P(Fonts, DrawsTheText, testing::ValuesIn(DrawCases()),
                         testing_support::CaseName<DrawCase>);

// --- damaged fonts ---------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  size_t at;  // the byte changed (two, little-endian, for a value past FFh), or the length
              // kept when `value` is -1
  int value;
  const char* problem;
};

// A good font's bytes: header 0-19, font header from 20 (name length 24, type 41, spacing 42,
// block size 43-44, the table from 45: 'A' at 45 + 2 * 32), the block from 233.
Bytes GoodFont() {
  return TdfFile("GOOD", 1, 1, {{'A', 2, {"ab", "cd"}}});
}

class DamagedFont : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFont, IsRefusedInOneLineNamingTheFile) {
  const DamageCase& c = GetParam();
  Bytes font = GoodFont();
  if (c.value < 0) {
    font.resize(c.at);
  } else {
    font[c.at] = static_cast<uint8_t>(c.value);
    if (c.value > 0xFF) font[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
  }
  try {
    artfiles::ParseTdf(font, "bad.tdf");
    FAIL() << "read";
  } catch (const files::FileError& error) {
    const std::string line = error.what();
    EXPECT_EQ(line.rfind("bad.tdf: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

constexpr size_t TableA = 45 + 2 * ('A' - 0x21), Block = 233;

INSTANTIATE_TEST_SUITE_P(
    HeaderAndTable, DamagedFont,
    testing::Values(DamageCase{"NotTheDrawsMagic", 1, 't', "not a TheDraw font"},
                    DamageCase{"Empty", 0, -1, "not a TheDraw font"},
                    DamageCase{"HeaderCutShort", 100, -1, "header is cut short: 80 bytes of 213"},
                    DamageCase{"NoFontStart", 21, 0x00, "does not start with 55h AAh 00h FFh"},
                    DamageCase{"NameTooLong", 24, 13, "13 bytes long; it has room for 12"},
                    DamageCase{"UnknownType", 41, 3, "font type 3 is none of"},
                    DamageCase{"SpacingPast40", 42, 41, "letter spacing is 41"},
                    DamageCase{"BlockPastTheFile", 44, 0x10, "block is 4104 bytes; the file holds"},
                    DamageCase{"BlockCutShort", Block + 5, -1,
                               "block is 8 bytes; the file holds 5"},
                    DamageCase{"OffsetPastTheBlock", TableA, 20, "character 'A' at 20, past"},
                    DamageCase{"NoCharacters", TableA, 0xFFFF, "has no characters"},
                    DamageCase{"NoCell", Block + 2, 0, "character 'A' draws no cell"},
                    DamageCase{"NoEnd", Block + 7, 0x0D, "runs past the end of the font's block"}),
    testing_support::CaseName<DamageCase>);

// --- through the show ------------------------------------------------------------------------

std::string Write(const std::string& name, const Bytes& bytes) {
  const std::string path = Scratch() + "/" + name;
  kit_test::WriteBytes(path, bytes);
  return path;
}

TEST(TypedBannerShow, TakesTheFontsRowsAndSaysWhatItLacks) {
  command_line::ShowFiles files;
  files.bannerText = "A?";
  files.bannerFont = Write("two-rows.tdf", TdfFile("TWO", 1, 0, {{'A', 1, {"\xDB", "\xDB"}}}));
  const show::Show show = show::ReadShow(files);
  EXPECT_EQ(show.scrollRows, 2);
  ASSERT_EQ(show.notes.size(), 1u);
  EXPECT_EQ(show.notes[0],
            files.bannerFont + ": has no letter for '?': the banner leaves them out");
  // The letter twice a row (a banner of half a row or less), the rows 480 cells apart.
  EXPECT_EQ(show.scrollText[0], 0xDB);
  EXPECT_EQ(show.scrollText[480 * 2], 0xDB);
  EXPECT_EQ(show.scrollText[240 * 2], 0xDB);
  EXPECT_EQ(show.scrollText[2], 0x20);
  // Asked for three rows, the letters stand on the top two and the third is blank.
  files.rows = 3;
  const show::Show three = show::ReadShow(files);
  EXPECT_EQ(three.scrollRows, 3);
  EXPECT_EQ(three.scrollText[320 * 2], 0xDB);
  EXPECT_EQ(three.scrollText[640 * 2], 0x20);
  EXPECT_EQ(three.scrollText[640 * 2 + 1], 0x0F);
}

TEST(TypedBannerShow, RefusesWhatCannotBeShownInOneLine) {
  const std::string tall =
      Write("four-rows.tdf", TdfFile("TALL", 1, 0, {{'A', 1, {"1", "2", "3", "4"}}}));
  const std::string two = Write("two.tdf", TdfFile("T", 1, 0, {{'A', 1, {"1", "2"}}}));
  const std::string colour = Write("colour.tdf", TdfFile("C", 2, 0, {{'A', 1, {"a"}, {{0x1F}}}}));
  struct Case {
    const char* what;
    command_line::ShowFiles files;
    std::string line;
  };
  auto files = [](std::string text, std::string font, int rows, std::string banner = "") {
    command_line::ShowFiles named;
    named.bannerText = std::move(text);
    named.bannerFont = std::move(font);
    named.rows = rows;
    named.banner = std::move(banner);
    return named;
  };
  const Case cases[] = {
      {"taller than the scroller", files("A", tall, 0),
       tall + ": its letters are 4 rows high; the scroller holds at most 3"},
      {"taller than --rows", files("A", two, 1),
       two + ": its letters are 2 rows high; the scroller has 1 row"},
      {"no letter of the text", files("~~", colour, 0),
       colour + ": has none of the banner's characters ('~')"},
      {"a drawn banner too", files("A", "", 0, "drawn.ans"),
       "drawn.ans: a drawn banner and --banner-text: the show has one banner"},
      {"a font and no text", files("", colour, 0),
       colour + ": a banner font draws --banner-text, and no text is given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      show::ReadShow(c.files);
      ADD_FAILURE() << "read";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.line);
    }
  }
}

TEST(TypedBannerShow, AColourFontSaysItKeepsItsColours) {
  command_line::ShowFiles files;
  files.bannerText = "A";
  files.bannerFont = Write("own.tdf", TdfFile("C", 2, 0, {{'A', 1, {"a"}, {{0x1F}}}}));
  files.bannerColour = 0x0E;
  const show::Show show = show::ReadShow(files);
  ASSERT_EQ(show.notes.size(), 1u);
  EXPECT_NE(show.notes[0].find("keep their own colours"), std::string::npos);
  EXPECT_EQ(show.scrollText[1], 0x1F);
}

// --- the font Glowbug ships ------------------------------------------------------------------

TEST(ShippedBannerFont, IsTheFileItsScriptDraws) {
  const std::string drawn = Scratch() + "/drawn.tdf";
  const auto run = testing_support::RunChild(
      {GLOWBUG_PYTHON, (Source / "tools/art/draw_banner_font.py").string(), drawn});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string shipped =
      testing_support::ReadFile((Source / "assets/fonts/BannerFont.tdf").string());
  EXPECT_EQ(testing_support::ReadFile(drawn), shipped);
  const Bytes embedded = show::ShippedBannerFontBytes();
  EXPECT_EQ(std::string(embedded.begin(), embedded.end()), shipped);
}

TEST(ShippedBannerFont, DrawsItsLettersThreeRowsHighInHalfBlocks) {
  const artfiles::TdfFont font =
      artfiles::ParseTdf(show::ShippedBannerFontBytes(), show::ShippedBannerFontName);
  EXPECT_EQ(font.type, artfiles::TdfType::Block);
  for (const char* alphabet : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789", "!?.,:'-+=/()*"}) {
    const show::TypedBanner banner = show::DrawTypedBanner(font, alphabet, std::nullopt);
    EXPECT_EQ(banner.missing, "") << alphabet;
    EXPECT_EQ(banner.height, 3) << alphabet;
    for (size_t i = 0; i < banner.cells.size(); i += 2) {
      const uint8_t ch = banner.cells[i];
      EXPECT_TRUE(ch == 0x20 || ch == 0xDB || ch == 0xDF || ch == 0xDC) << alphabet << " " << i;
    }
  }
  // H and I as drawn: two dots a cell, the bar of the H in the middle row's upper half.
  ExpectCells(
      show::DrawTypedBanner(font, "HI", std::nullopt),
      {{"\xDB   \xDB \xDF\xDB\xDF", "\xDB\xDF\xDF\xDF\xDB  \xDB ", "\xDB   \xDB \xDC\xDB\xDC"},
       {{0x0F}, {0x0F}, {0x0F}}});
}

// The typed banner is laid out as a drawn one: the same cells drawn in an .ans make the same
// program, whatever the rows.
TEST(TypedBannerShow, IsLaidOutAsTheSameCellsDrawn) {
  const artfiles::TdfFont font =
      artfiles::ParseTdf(show::ShippedBannerFontBytes(), show::ShippedBannerFontName);
  for (const std::string& text : {std::string("GLOWBUG"), std::string(40, 'W')}) {
    SCOPED_TRACE(text);
    const show::TypedBanner typed = show::DrawTypedBanner(font, text, 0x1B);
    const std::string drawn = Scratch() + "/drawn.ans";
    kit_test::WriteAns(drawn, {typed.width, typed.height, typed.cells});
    command_line::ShowFiles byText, byFile;
    byText.bannerText = text;
    byText.bannerColour = 0x1B;
    byFile.banner = drawn;
    byFile.rows = 3;
    const show::Show a = show::ReadShow(byText), b = show::ReadShow(byFile);
    EXPECT_EQ(a.scrollText, b.scrollText);
    EXPECT_EQ(a.scrollRows, b.scrollRows);
  }
}

// Every tool that plays or makes a show takes the typed banner; what a font lacks is one line
// on standard error, and the show is made.
TEST(TypedBannerShow, ACharacterTheFontLacksIsOneLine) {
  const std::string out = Scratch() + "/TYPED.COM";
  const auto run = testing_support::RunChild(
      {GLOWBUG_MAKE_PATH, "--banner-text", "Hi ~there~", "--banner-colour", "0x1e", "-o", out});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "glowbug-make: the built-in banner font: has no letter for '~': the banner leaves "
            "them out\n");
  EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace

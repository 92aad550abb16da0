// The part of a person's drawings a show takes, and the one line that says so: a logo larger
// than the screen as the window --logo-at chooses, a smaller one padded with blanks, a banner's
// rows from --banner-at, --columns for a .bin or .ans that SAUCE gives no width, and SAUCE as
// the editors leave it (a FileSize that no longer holds, a font the show does not have). Each
// case: glowbug-make's exit code 0 and exactly its lines on standard error, and the cells the
// show holds, read back through the show reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/sauce.h"
#include "common/show/banner_layout.h"
#include "common/show/show_reader.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/support/child_process.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kit_test::Cells;
using testing_support::RunChild;

const std::string Make = GLOWBUG_MAKE_PATH;

// Made on first use, removed as the tests end.
std::string Scratch() {
  static const struct Folder {
    std::string path = testing_support::MakeTempFolder(
        std::filesystem::temp_directory_path().string(), "glowbug-show-part");
    ~Folder() { std::filesystem::remove_all(path); }
  } folder;
  return folder.path;
}

std::string At(const std::string& name) {
  return Scratch() + "/" + name;
}

// Every cell tells its place: the character its column (from 21h), the attribute its row (from
// 1), never a blank; rows before `blankRows` are blank (a space, light grey on black).
Cells Placed(int width, int height, int blankRows = 0) {
  Cells cells{width, height, {}};
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const bool blank = row < blankRows;
      cells.bytes.push_back(blank ? 0x20 : static_cast<uint8_t>(0x21 + column));
      cells.bytes.push_back(blank ? 0x07 : static_cast<uint8_t>(row + 1));
    }
  return cells;
}

Bytes Sauced(Bytes data, artfiles::SauceRecord sauce, uint32_t fileSize) {
  const Bytes trailer = artfiles::SauceTrailer(sauce, fileSize);
  data.insert(data.end(), trailer.begin(), trailer.end());
  return data;
}

artfiles::SauceRecord BinSauce(int width, const std::string& font = "") {
  artfiles::SauceRecord sauce;
  sauce.dataType = artfiles::SauceDataBinaryText;
  sauce.fileType = static_cast<uint8_t>(width / 2);
  sauce.fontName = font;
  return sauce;
}

// A .bin's cells with a SAUCE record of the editor's choosing.
void WriteBin(const std::string& name, const Cells& cells, const artfiles::SauceRecord& sauce,
              uint32_t fileSize) {
  kit_test::WriteBytes(At(name), Sauced(cells.bytes, sauce, fileSize));
}

// An .ans as WriteAns draws it, without the SAUCE record that gives its width.
void WriteAnsWithoutSauce(const std::string& name, const Cells& cells) {
  kit_test::WriteAns(At(name), cells);
  std::string bytes = testing_support::ReadFile(At(name));
  if (cells.width != 80) bytes.resize(bytes.size() - 1 - artfiles::SauceRecordBytes);
  testing_support::WriteFile(At(name), bytes);
}

void WriteFixtures() {
  kit_test::WriteBin(At("tall.bin"), Placed(160, 59));
  kit_test::WriteAns(At("narrow.ans"), Placed(40, 25));
  kit_test::WriteAns(At("one-row.ans"), Placed(80, 1));
  kit_test::WriteAns(At("screen.ans"), Placed(80, 25));
  kit_test::WriteBytes(At("nothing.ans"), {});
  kit_test::WriteBytes(At("bare.bin"), Placed(80, 59).bytes);
  WriteAnsWithoutSauce("bare-wide.ans", Placed(160, 30));
  const Cells screen = Placed(80, 25);
  WriteBin("stale-big.bin", screen, BinSauce(80), 9999);
  WriteBin("stale-small.bin", screen, BinSauce(80), 160);
  WriteBin("vga50.bin", screen, BinSauce(80, "IBM VGA50"), 4000);
  WriteBin("topaz.bin", screen, BinSauce(80, "Amiga Topaz 2+"), 4000);
  WriteBin("vga.bin", screen, BinSauce(80, "IBM VGA"), 4000);
  // iCE colours, the bright backgrounds only below the screen's 25 rows.
  Cells bright = Placed(80, 30);
  for (size_t i = 25 * 80 * 2 + 1; i < bright.bytes.size(); i += 2) bright.bytes[i] |= 0x80;
  artfiles::SauceRecord ice = BinSauce(80);
  ice.flags = 0x01;
  WriteBin("bright-below.bin", bright, ice, 4800);
  // A banner as an editor leaves a tall canvas: blank rows above the drawing.
  kit_test::WriteAns(At("low-on-canvas.ans"), Placed(100, 10, 5));
  kit_test::WriteAns(At("banner.ans"), Placed(100, 3));
  WriteBin("stale-banner.bin", Placed(80, 3), BinSauce(80), 7);
  testing_support::WriteFile(At("window.show"),
                             "logo = tall.bin\nlogo-at = 80,34\ncolumns = 160\n"
                             "banner = low-on-canvas.ans\nbanner-at = 6\n");
  std::vector<uint8_t> font(TitleFont, TitleFont + 4096);
  kit_test::WriteBytes(At("title.f16"), font);
}

struct PartCase {
  const char* name;
  std::vector<std::string> options;  // "@file" is a fixture
  std::vector<std::string> lines;    // standard error, after "glowbug-make: ", "@" a fixture
  // The logo's window: the drawing's cell at the screen's top left and the screen's columns
  // and rows it fills (blanks after); rows 0: the built-in logo, not looked at.
  int column = 0, row = 0, columns = 0, rows = 0;
  // The banner: its first row taken and the band's rows; bandRows 0: the built-in banner.
  int firstRow = 0, bandRows = 0;
};

// Each "@name" in `text` as the fixture's path.
std::string Fixture(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') {
      out += text[i];
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                 text[end] == '.' || text[end] == '-'))
      ++end;
    // A name ends before a full stop that ends the sentence.
    if (text[end - 1] == '.') --end;
    out += At(text.substr(i + 1, end - i - 1));
    i = end - 1;
  }
  return out;
}

class ShowPart : public testing::TestWithParam<PartCase> {
 protected:
  static void SetUpTestSuite() { WriteFixtures(); }
};

TEST_P(ShowPart, IsSaidOnceAndIsTheCellsTheShowHolds) {
  const PartCase& c = GetParam();
  std::vector<std::string> argv = {Make};
  for (const std::string& option : c.options) argv.push_back(Fixture(option));
  // A name DOS runs: the cases' own names are longer than 8.3.
  argv.insert(argv.end(), {"-o", At("PART.COM")});
  const auto run = RunChild(argv);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string err;
  for (const std::string& line : c.lines) err += "glowbug-make: " + Fixture(line) + "\n";
  EXPECT_EQ(run.err, err);

  command_line::OptionParser parser("test", "", "");
  command_line::ShowFiles files;
  command_line::AddShowFileOptions(parser, files);
  std::vector<const char*> args = {"test"};
  std::vector<std::string> kept(argv.begin() + 1, argv.end() - 2);
  for (const std::string& arg : kept) args.push_back(arg.c_str());
  ASSERT_EQ(parser.Parse(static_cast<int>(args.size()), args.data()),
            command_line::OptionParser::Outcome::Run);
  const show::Show show = show::ReadShow(files);
  if (c.rows != 0) {
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x) {
        SCOPED_TRACE("screen cell " + std::to_string(x) + "," + std::to_string(y));
        const bool drawn = x < c.columns && y < c.rows;
        const size_t at = static_cast<size_t>(y * 80 + x) * 2;
        EXPECT_EQ(show.logo[at], drawn ? 0x21 + c.column + x : 0x20);
        EXPECT_EQ(show.logo[at + 1], drawn ? c.row + y + 1 : 0x0F);
      }
  }
  if (c.bandRows != 0) {
    ASSERT_EQ(show.scrollRows, c.bandRows);
    for (int band = 0; band < c.bandRows; ++band) {
      const size_t at = static_cast<size_t>(band * show::BandRowCells(c.bandRows)) * 2;
      EXPECT_EQ(show.scrollText[at], 0x21) << "band row " << band;
      EXPECT_EQ(show.scrollText[at + 1], c.firstRow + band + 1) << "band row " << band;
    }
  }
}

const std::string Chooses = " (--logo-at COLUMN,ROW chooses)";
const std::string BannerChooses = " (--banner-at ROW chooses the first, --rows how many)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowPart,
    testing::Values(
        PartCase{"TallWideLogoTopLeft",
                 {"--logo", "@tall.bin"},
                 {"@tall.bin: the logo takes columns 0-79 of 160 and rows 0-24 of 59" + Chooses},
                 0,
                 0,
                 80,
                 25},
        PartCase{"TallWideLogoBottomRight",
                 {"--logo", "@tall.bin", "--logo-at", "80,34"},
                 {"@tall.bin: the logo takes columns 80-159 of 160 and rows 34-58 of 59" + Chooses},
                 80,
                 34,
                 80,
                 25},
        PartCase{"ShowFileChoices",
                 {"--show", "@window.show", "--rows", "2"},
                 {"@tall.bin: the logo takes columns 80-159 of 160 and rows 34-58 of 59" + Chooses,
                  "@low-on-canvas.ans: its own width, 100 columns in its SAUCE record, is used, "
                  "not --columns 160",
                  "@low-on-canvas.ans: the band shows the banner's rows 6-7 of 10" + BannerChooses},
                 80,
                 34,
                 80,
                 25,
                 6,
                 2},
        PartCase{"WindowPastTheCorner",
                 {"--logo", "@tall.bin", "--logo-at", "150,50"},
                 {"@tall.bin: the logo takes columns 150-159 of 160 and rows 50-58 of 59" +
                  Chooses + "; blank cells fill the screen's columns 10-79 and rows 9-24"},
                 150,
                 50,
                 10,
                 9},
        PartCase{"NarrowLogoPadded",
                 {"--logo", "@narrow.ans"},
                 {"@narrow.ans: the logo takes columns 0-39 of 40 and rows 0-24 of 25; blank "
                  "cells fill the screen's columns 40-79"},
                 0,
                 0,
                 40,
                 25},
        PartCase{"OneRowLogoPadded",
                 {"--logo", "@one-row.ans"},
                 {"@one-row.ans: the logo takes columns 0-79 of 80 and row 0 of 1; blank cells "
                  "fill the screen's rows 1-24"},
                 0,
                 0,
                 80,
                 1},
        PartCase{"ScreenSizedLogo", {"--logo", "@screen.ans"}, {}, 0, 0, 80, 25},
        PartCase{"EmptyLogo",
                 {"--logo", "@nothing.ans"},
                 {"@nothing.ans: the logo has no cells: blank cells fill the screen"},
                 0,
                 0,
                 0,
                 25},
        PartCase{"ScreenSizedLogoMoved",
                 {"--logo", "@screen.ans", "--logo-at", "79,24"},
                 {"@screen.ans: the logo takes column 79 of 80 and row 24 of 25" + Chooses +
                  "; blank cells fill the screen's columns 1-79 and rows 1-24"},
                 79,
                 24,
                 1,
                 1},
        PartCase{"BinWithoutSauceByColumns",
                 {"--logo", "@bare.bin", "--columns", "80"},
                 {"@bare.bin: the logo takes columns 0-79 of 80 and rows 0-24 of 59" + Chooses},
                 0,
                 0,
                 80,
                 25},
        PartCase{
            "AnsWithoutSauceByColumns",
            {"--logo", "@bare-wide.ans", "--columns", "160", "--logo-at", "40,5"},
            {"@bare-wide.ans: the logo takes columns 40-119 of 160 and rows 5-29 of 30" + Chooses},
            40,
            5,
            80,
            25},
        PartCase{"ColumnsBesideSaucesOwnWidth",
                 {"--logo", "@tall.bin", "--columns", "80"},
                 {"@tall.bin: its own width, 160 columns in its SAUCE record, is used, not "
                  "--columns 80",
                  "@tall.bin: the logo takes columns 0-79 of 160 and rows 0-24 of 59" + Chooses},
                 0,
                 0,
                 80,
                 25},
        PartCase{"FileSizeLargerThanTheFile",
                 {"--logo", "@stale-big.bin"},
                 {"@stale-big.bin: its SAUCE record gives FileSize 9999, but 4000 bytes stand "
                  "before it: all of them are read"},
                 0,
                 0,
                 80,
                 25},
        PartCase{"FileSizeSmallerThanTheFile",
                 {"--logo", "@stale-small.bin"},
                 {"@stale-small.bin: its SAUCE record gives FileSize 160, but 4000 bytes stand "
                  "before it: all of them are read"},
                 0,
                 0,
                 80,
                 25},
        PartCase{"SauceFontVga50",
                 {"--logo", "@vga50.bin"},
                 {"@vga50.bin: its SAUCE record names the font \"IBM VGA50\", not the VGA's 8x16 "
                  "set of code page 437: the show draws it with the built-in title set"},
                 0,
                 0,
                 80,
                 25},
        PartCase{"SauceFontTopazWithFont",
                 {"--logo", "@topaz.bin", "--font", "@title.f16"},
                 {"@topaz.bin: its SAUCE record names the font \"Amiga Topaz 2+\", not the VGA's "
                  "8x16 set of code page 437: the show draws it with @title.f16"},
                 0,
                 0,
                 80,
                 25},
        PartCase{"SauceFontVga", {"--logo", "@vga.bin"}, {}, 0, 0, 80, 25},
        // Bright backgrounds the window leaves out never blink: nothing said of them.
        PartCase{
            "IceOutsideTheWindow",
            {"--logo", "@bright-below.bin"},
            {"@bright-below.bin: the logo takes columns 0-79 of 80 and rows 0-24 of 30" + Chooses},
            0,
            0,
            80,
            25},
        PartCase{"BannerLowOnItsCanvas",
                 {"--banner", "@low-on-canvas.ans", "--banner-at", "5"},
                 {"@low-on-canvas.ans: the band shows the banner's rows 5-7 of 10" + BannerChooses},
                 0,
                 0,
                 0,
                 0,
                 5,
                 3},
        PartCase{"BannerFewerRowsThanDrawn",
                 {"--banner", "@low-on-canvas.ans", "--banner-at", "7", "--rows", "2"},
                 {"@low-on-canvas.ans: the band shows the banner's rows 7-8 of 10" + BannerChooses},
                 0,
                 0,
                 0,
                 0,
                 7,
                 2},
        PartCase{"BannerAsDrawn", {"--banner", "@banner.ans"}, {}, 0, 0, 0, 0, 0, 3},
        PartCase{"BuiltInBannerOneRow",
                 {"--rows", "1"},
                 {"the built-in banner: the band shows the banner's row 0 of 3" + BannerChooses}},
        PartCase{
            "BuiltInBannerLastTwoRows",
            {"--rows", "2", "--banner-at", "1"},
            {"the built-in banner: the band shows the banner's rows 1-2 of 3" + BannerChooses}},
        // One file as both drawings: what its reading says is said once.
        PartCase{"OneStaleFileAsBoth",
                 {"--logo", "@stale-banner.bin", "--banner", "@stale-banner.bin"},
                 {"@stale-banner.bin: its SAUCE record gives FileSize 7, but 480 bytes stand "
                  "before it: all of them are read",
                  "@stale-banner.bin: the logo takes columns 0-79 of 80 and rows 0-2 of 3; blank "
                  "cells fill the screen's rows 3-24"},
                 0,
                 0,
                 80,
                 3,
                 0,
                 3}),
    [](const auto& p) { return std::string(p.param.name); });

// glowbug-make reads a show before the recorder it starts reads it again, with the same
// choices: each line once.
// The recorder glowbug-make starts says what it reads under glowbug-make's name.
TEST(ShowPartRecorded, IsSaidOnceThoughReadTwice) {
  WriteFixtures();
  const auto run = RunChild({Make, "--logo", At("tall.bin"), "--logo-at", "80,34", "--columns",
                             "80", "--rows", "1", "--banner-at", "2", "-o", At("twice.gif")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "glowbug-make: " + At("tall.bin") +
                         ": its own width, 160 columns in its SAUCE record, is used, not "
                         "--columns 80\nglowbug-make: " +
                         At("tall.bin") +
                         ": the logo takes columns 80-159 of 160 and rows 34-58 of 59" + Chooses +
                         "\nglowbug-make: the built-in banner: the band shows the banner's row "
                         "2 of 3" +
                         BannerChooses + "\n");
  std::filesystem::remove(At("twice.gif"));
}

// Every tool that reads the file says the same of it, once, and goes on.
TEST(ShowPartEveryTool, SaysWhatTheReadingSays) {
  WriteFixtures();
  const std::string stale = At("stale-big.bin");
  const std::string note =
      stale +
      ": its SAUCE record gives FileSize 9999, but 4000 bytes stand before it: all of "
      "them are read\n";
  const std::string columns =
      At("bare.bin") + ": the logo takes columns 0-79 of 80 and rows 0-24 of 59" + Chooses + "\n";
  struct Case {
    std::vector<std::string> argv;
    int code;
    std::string err;
  } const cases[] = {
      {{Make, "--logo", stale, "-o", At("tool.COM")}, 0, "glowbug-make: " + note},
      {{GLOWBUG_TRACE_PATH, "--logo", stale, "--limit", "1"}, 124, "glowbug-trace: " + note},
      {{GLOWBUG_RENDER_PATH, stale, "-o", At("tool.png")}, 0, "glowbug-render: " + note},
      {{GLOWBUG_RENDER_PATH, "--screen", "0", "--logo", stale, "-o", At("tool.png")},
       0,
       "glowbug-render: " + note},
      {{GLOWBUG_ART_PATH, "info", stale}, 0, "glowbug-art: " + note},
      {{GLOWBUG_TRACE_PATH, "--logo", At("bare.bin"), "--columns", "80", "--limit", "1"},
       124,
       "glowbug-trace: " + columns},
      {{GLOWBUG_RENDER_PATH, "--screen", "0", "--logo", At("bare.bin"), "--columns", "80", "-o",
        At("tool.png")},
       0,
       "glowbug-render: " + columns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
    const auto run = RunChild(c.argv);
    EXPECT_EQ(run.exitCode, c.code) << run.err;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace

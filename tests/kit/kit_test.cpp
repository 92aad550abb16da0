// The kit: glowbug-make and the show options against the build and against the band's rules.
//   - the built-in show named explicitly, its parts in each format, makes GLOWBUG.COM (and,
//     with a web build beside, glowbug.html) byte for byte;
//   - shows made from small fixtures play on the software PC as the band's rules give for
//     that art (an independent model here), with their character set and credit lines;
//   - every bad input: its one line, its exit code, no file left and an old one kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/sauce.h"
#include "common/show/show_reader.h"
#include "loader/credit_lines.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock_host.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/kit/play_in_child.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

namespace {

using kit_test::Cells;
using testing_support::ReadFile;
using testing_support::RunChild;

const std::string Make = GLOWBUG_MAKE_PATH;
const std::string BuiltCom = GLOWBUG_COM_FILE;
const std::string BuiltPage = GLOWBUG_PAGE_FILE;
const std::filesystem::path Source = GLOWBUG_SOURCE_DIR;

std::string Scratch() {
  static const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-kit");
  return folder;
}

std::string At(const std::string& name) {
  return Scratch() + "/" + name;
}

Cells BuiltInLogo() {
  return Cells{80, 25, std::vector<uint8_t>(LogoBlock, LogoBlock + LogoBytes)};
}

// The banner as drawn: the first 160 cells of each 320-cell row.
Cells BuiltInBanner() {
  Cells banner{160, 3, {}};
  for (int row = 0; row < 3; ++row)
    banner.bytes.insert(banner.bytes.end(), ScrollTextBlock + row * 640,
                        ScrollTextBlock + row * 640 + 320);
  return banner;
}

std::string BuiltInCredits() {
  std::string text;
  for (const auto& line : CreditLines) text += std::string(line) + "\n";
  return text;
}

// --- the built-in show, named ------------------------------------------------------------

struct NamedBuiltIn {
  const char* name;
  std::vector<std::string> options;  // "@file" is a fixture's name in the scratch folder
};

class KitIsTheBuild : public testing::TestWithParam<NamedBuiltIn> {
 protected:
  static void SetUpTestSuite() {
    kit_test::WriteAns(At("logo.ans"), BuiltInLogo());
    Cells logo = BuiltInLogo();
    kit_test::WriteBin(At("logo.bin"), logo);
    // An .xb logo with a font gives the title set: the built-in one, inside the drawing.
    kit_test::WriteXb(At("logo-font.xb"), logo, std::vector<uint8_t>(TitleFont, TitleFont + 4096));
    kit_test::WritePsf2(At("title.psf"), TitleFont);
    kit_test::WriteBin(At("banner.bin"), BuiltInBanner());
    kit_test::WriteAns(At("banner.ans"), BuiltInBanner());
    testing_support::WriteFile(At("credits.txt"), BuiltInCredits());
    testing_support::WriteFile(At("built-in.show"),
                               "# the built-in show, part by part\nlogo = logo.ans\n"
                               "banner = banner.bin\nfont = title.psf\ncredits = credits.txt\n"
                               "rows = 3\n");
  }

  static std::vector<std::string> Argv(const std::vector<std::string>& options,
                                       const std::string& output) {
    std::vector<std::string> argv = {Make};
    for (const std::string& option : options)
      argv.push_back(option[0] == '@' ? At(option.substr(1)) : option);
    argv.push_back("-o");
    argv.push_back(output);
    return argv;
  }
};

TEST_P(KitIsTheBuild, MakesGlowbugComByteForByte) {
  // A folder of the case's own, so that the program's name is one DOS runs.
  std::filesystem::create_directories(At(GetParam().name));
  const std::string out = At(std::string(GetParam().name) + "/GLOWBUG.COM");
  const auto run = RunChild(Argv(GetParam().options, out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(ReadFile(out) == ReadFile(BuiltCom)) << "differs from GLOWBUG.COM";
}

TEST_P(KitIsTheBuild, MakesThePageByteForByte) {
  if (!std::filesystem::exists(BuiltPage)) GTEST_SKIP() << "no web build at " << BuiltPage;
  const std::string out = At(std::string(GetParam().name) + ".html");
  std::vector<std::string> options = GetParam().options;
  options.insert(options.begin(), {"--page", BuiltPage});
  const auto run = RunChild(Argv(options, out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadFile(out) == ReadFile(BuiltPage)) << "differs from glowbug.html";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, KitIsTheBuild,
    testing::Values(NamedBuiltIn{"Nothing", {}},
                    NamedBuiltIn{"LogoXb", {"--logo", (Source / "assets/LogoBlock.xb").string()}},
                    NamedBuiltIn{"LogoBin", {"--logo", "@logo.bin"}},
                    NamedBuiltIn{"LogoAns", {"--logo", "@logo.ans"}},
                    NamedBuiltIn{"LogoXbWithItsFont", {"--logo", "@logo-font.xb"}},
                    NamedBuiltIn{"FontF16",
                                 {"--font", (Source / "assets/fonts/TitleFont.f16").string()}},
                    NamedBuiltIn{"FontPsf", {"--font", "@title.psf"}},
                    NamedBuiltIn{"BannerBin", {"--banner", "@banner.bin", "--rows", "3"}},
                    NamedBuiltIn{"BannerAns", {"--banner", "@banner.ans"}},
                    NamedBuiltIn{"Credits", {"--credits", "@credits.txt"}},
                    NamedBuiltIn{"ShowFile", {"--show", "@built-in.show"}}),
    [](const auto& p) { return std::string(p.param.name); });

// In a build tree, which keeps no page, glowbug-make takes the web preset's from the build
// folder beside its own; where there is none, one line says how to build it.
TEST(KitPage, InABuildTreeIsTheWebPresetsBesideIt) {
  const std::filesystem::path tree = std::filesystem::path(Make).parent_path();
  const std::filesystem::path beside = tree.parent_path() / "web" / "page" / "glowbug.html";
  if (!std::filesystem::exists(beside)) GTEST_SKIP() << "no web preset's build at " << beside;
  const auto made = RunChild({Make, "-o", At("beside.html")});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_TRUE(ReadFile(At("beside.html")) == ReadFile(beside.string())) << "differs";

  // A build tree of its own, with no web build beside it.
  const std::filesystem::path lone = At("lone/tree");
  std::filesystem::create_directories(lone);
  std::filesystem::copy_file(Make, lone / "glowbug-make");
  std::filesystem::copy_file(tree / "GLOWUNP.places", lone / "GLOWUNP.places");
  const auto missing = RunChild({(lone / "glowbug-make").string(), "-o", At("lone.html")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "glowbug-make: " + At("lone/web/page/glowbug.html") +
                             ": no built page there; the web preset builds it (cmake --preset "
                             "web && cmake --build --preset web), or --page names one\n");
  EXPECT_FALSE(std::filesystem::exists(At("lone.html")));
}

// --- shows on the software PC against the band's rules -----------------------------------

constexpr int Rows = 25, Columns = 80;

// A banner whose every cell tells its row and column apart: characters counting up, one
// attribute per row.
Cells NumberedBanner(int width, int rows) {
  Cells banner{width, rows, {}};
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < width; ++column) {
      banner.bytes.push_back(static_cast<uint8_t>(0x21 + (column * 7 + row) % 200));
      banner.bytes.push_back(static_cast<uint8_t>(0x1A + row * 0x11));
    }
  return banner;
}

// A logo with a cell of its own in every place, its band rows blank as the built-in one's.
Cells PatternLogo() {
  Cells logo{80, 25, {}};
  for (int cell = 0; cell < Rows * Columns; ++cell) {
    const bool band = cell >= 22 * Columns;
    logo.bytes.push_back(band ? 0x20 : static_cast<uint8_t>(0xB0 + cell % 3));
    logo.bytes.push_back(band ? 0x07 : static_cast<uint8_t>(0x01 + cell % 14));
  }
  return logo;
}

// Every glyph different from every other and from both built-in sets' (a count in its rows).
std::vector<uint8_t> DistinctFont() {
  std::vector<uint8_t> font(4096);
  for (int code = 0; code < 256; ++code)
    for (int row = 0; row < 16; ++row)
      font[static_cast<size_t>(code * 16 + row)] =
          static_cast<uint8_t>(row == 0    ? code
                               : row == 15 ? ~code
                                           : (code * (row + 3)) ^ 0x5A);
  return font;
}

// The text-row cell of band row `row` at text cell `cell` (0 to the row's length - 1) as
// the layout promises: a banner of at most half a row twice, a longer once, blanks after.
std::array<uint8_t, 2> TextCell(const Cells& banner, int rows, int row, int cell) {
  const int rowCells = 960 / rows;
  const int period = banner.width * 2 <= rowCells ? rowCells / 2 : rowCells;
  const int column = cell % period;
  if (column >= banner.width) return {0x20, 0x0F};
  const size_t at = static_cast<size_t>(row * banner.width + column) * 2;
  return {banner.bytes[at], banner.bytes[at + 1]};
}

// The screen of band frame `frame` (from 1 at the band's start) by the band's phases: one
// empty frame, 79 entering, the full ones, 79 leaving, for a text row of C cells.
std::vector<uint8_t> BandScreen(const Cells& logo, const Cells& banner, int rows, int frame) {
  std::vector<uint8_t> screen(logo.bytes.begin(), logo.bytes.begin() + 4000);
  const int c = 960 / rows;
  const int f = (frame - 1) % (c + 80) + 1;
  int firstText = 0, firstScreen = 0, count = 0;
  if (f == 1) {
    count = 0;
  } else if (f <= 80) {
    firstText = 0, firstScreen = 81 - f, count = f - 1;
  } else if (f <= c + 1) {
    firstText = f - 81, firstScreen = 0, count = 80;
  } else {
    firstText = f - 81, firstScreen = 0, count = c - firstText;
  }
  for (int row = 0; row < rows; ++row)
    for (int i = 0; i < count; ++i) {
      const auto cell = TextCell(banner, rows, row, firstText + i);
      const size_t at = static_cast<size_t>((22 + row) * Columns + firstScreen + i) * 2;
      screen[at] = cell[0];
      screen[at + 1] = cell[1];
    }
  return screen;
}

// The screen at the wipe's step `step` (its 10 ms waits counted from 1) from the screen the
// band left: pass k takes row 25 - k down one row a step, k steps; at a wait the rows above
// the pass's row stand, the falling row is in its new place, every other row below is zero.
std::vector<uint8_t> WipeScreen(const std::vector<uint8_t>& start, int step) {
  int pass = 1, before = 0;
  while (before + pass < step) before += pass++;
  const int taken = 25 - pass, fallen = taken + (step - before);
  std::vector<uint8_t> screen(4000, 0);
  std::copy(start.begin(), start.begin() + taken * 160, screen.begin());
  // The rows taken by earlier passes are gone; this pass's row stood as the band left it.
  if (fallen < 25)
    std::copy(start.begin() + taken * 160, start.begin() + taken * 160 + 160,
              screen.begin() + fallen * 160);
  return screen;
}

struct ShowCase {
  const char* name;
  int bannerWidth;
  int rows;
  int creditLines;
};

class ShowOnTheSoftwarePc : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowOnTheSoftwarePc, PlaysTheBandItsFontAndItsCredits) {
  const ShowCase c = GetParam();
  const std::string stem = At(std::string("pc-") + c.name);
  const Cells logo = PatternLogo();
  const int width = c.bannerWidth < 0 ? 960 / c.rows : c.bannerWidth;
  const Cells banner = NumberedBanner(width, c.rows);
  const std::vector<uint8_t> font = DistinctFont();
  kit_test::WriteBin(stem + "-logo.bin", logo);
  kit_test::WriteAns(stem + "-banner.ans", banner);
  kit_test::WriteBytes(stem + "-font.f16", font);
  std::string credits;
  std::vector<std::string> lines;
  for (int i = 0; i < c.creditLines; ++i) {
    lines.push_back("line " + std::to_string(i + 1) + " \xE2\x96\x91 " + std::string(i * 20, 'x'));
    credits += lines.back() + "\r\n";
  }
  testing_support::WriteFile(stem + "-credits.txt", credits);

  const int cycle = 960 / c.rows + 80;
  // The empty frame, entering, the first and last full frames, leaving, its last frame, and
  // the first frame of the next cycle.
  const std::vector<int> frames = {
      1,         2,     40,        80,        81, 82, 960 / c.rows + 1, 960 / c.rows + 2,
      cycle - 1, cycle, cycle + 1, cycle + 45};
  command_line::ShowFiles files;
  files.logo = stem + "-logo.bin";
  files.banner = stem + "-banner.ans";
  files.font = stem + "-font.f16";
  files.credits = stem + "-credits.txt";
  files.rows = c.rows;
  const std::vector<int> wipeSteps = {1, 2, 3, 4, 100, 300, 324, 325};
  const kit_test::Played played =
      kit_test::PlayInChild(files, {frames, 0, cycle + 45, {}, wipeSteps});
  ASSERT_EQ(played.exitCode, 0);
  for (const int frame : frames) {
    ASSERT_EQ(played.frames.count(frame), 1u) << "frame " << frame;
    const std::vector<uint8_t> expected = BandScreen(logo, banner, c.rows, frame);
    const std::vector<uint8_t>& got = played.frames.at(frame);
    int wrong = 0, first = -1;
    for (size_t i = 0; i < expected.size(); ++i)
      if (got[i] != expected[i] && wrong++ == 0) first = static_cast<int>(i / 2);
    EXPECT_EQ(wrong, 0) << "frame " << frame << ": first wrong cell row " << first / 80
                        << " column " << first % 80;
  }
  // The wipe from the band's last frame (the key ends the frame it comes in).
  for (const int step : wipeSteps) {
    ASSERT_EQ(played.wipe.count(step), 1u) << "wipe step " << step;
    EXPECT_TRUE(played.wipe.at(step) == WipeScreen(played.frames.at(cycle + 45), step))
        << "wipe step " << step;
  }
  // The title set is the show's font (32-byte slots in plane 2, 16 rows used).
  ASSERT_EQ(played.titleFont.size(), 256u * 32);
  for (int code = 0; code < 256; ++code)
    ASSERT_EQ(std::memcmp(&played.titleFont[static_cast<size_t>(code) * 32],
                          &font[static_cast<size_t>(code) * 16], 16),
              0)
        << "glyph " << code;
  // The credit lines on rows 0-3 in code page 437 (U+2591 is B0h), the rest empty.
  ASSERT_EQ(played.end.size(), 4000u);
  for (int row = 0; row < 4; ++row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
      text += static_cast<char>(played.end[static_cast<size_t>(row * 80 + column) * 2]);
    std::string expected = row < c.creditLines ? lines[static_cast<size_t>(row)] : "";
    const size_t shade = expected.find("\xE2\x96\x91");
    if (shade != std::string::npos) expected.replace(shade, 3, "\xB0");
    expected.resize(80, ' ');
    EXPECT_EQ(text, expected) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ShowOnTheSoftwarePc,
    testing::Values(ShowCase{"OneCellThreeRows", 1, 3, 1}, ShowCase{"Width159TwoRows", 159, 2, 2},
                    ShowCase{"Width160ThreeRows", 160, 3, 3},
                    ShowCase{"Width161ThreeRows", 161, 3, 4}, ShowCase{"Width161OneRow", 161, 1, 4},
                    ShowCase{"FullRowOneRow", -1, 1, 2}, ShowCase{"FullRowTwoRows", -1, 2, 3},
                    ShowCase{"FullRowThreeRows", -1, 3, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// --- iCE colours ---------------------------------------------------------------------------

// A drawing whose SAUCE asks for iCE colours, with a bright background (SGR 5 on white).
void WriteIceAns(const std::string& path, int width, int height) {
  std::string text = "\x1b[0;5;30;47m";
  text += std::string(static_cast<size_t>(width * height), '#');
  std::vector<uint8_t> bytes(text.begin(), text.end());
  artfiles::SauceRecord sauce;
  sauce.dataType = 1;
  sauce.fileType = 1;
  sauce.tInfo1 = static_cast<uint16_t>(width);
  sauce.tInfo2 = static_cast<uint16_t>(height);
  sauce.flags = 0x01;
  const std::vector<uint8_t> trailer =
      artfiles::SauceTrailer(sauce, static_cast<uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  kit_test::WriteBytes(path, bytes);
}

// The one line glowbug-make says names every drawing whose bright backgrounds will blink;
// without bright backgrounds nothing is said. The show is made either way.
TEST(IceColours, AreSaidInOneLineNamingEachDrawing) {
  WriteIceAns(At("ice-logo.ans"), 80, 25);
  WriteIceAns(At("ice-banner.ans"), 100, 3);
  kit_test::WriteAns(At("plain-banner.ans"), BuiltInBanner());
  const std::string blink =
      " iCE colours' bright backgrounds will blink: the program leaves "
      "the VGA's blink on\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string err;
  } const cases[] = {
      {"the logo",
       {"--logo", At("ice-logo.ans")},
       "glowbug-make: " + At("ice-logo.ans") + ": its" + blink},
      {"the banner",
       {"--banner", At("ice-banner.ans")},
       "glowbug-make: " + At("ice-banner.ans") + ": its" + blink},
      {"both",
       {"--logo", At("ice-logo.ans"), "--banner", At("ice-banner.ans")},
       "glowbug-make: " + At("ice-logo.ans") + " and " + At("ice-banner.ans") + ": their" + blink},
      {"the logo, with a plain banner",
       {"--logo", At("ice-logo.ans"), "--banner", At("plain-banner.ans")},
       "glowbug-make: " + At("ice-logo.ans") + ": its" + blink},
      {"no bright backgrounds", {"--banner", At("plain-banner.ans")}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = At("ice.COM");
    std::filesystem::remove(out);
    std::vector<std::string> argv = {Make};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"-o", out});
    const auto run = RunChild(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(std::filesystem::exists(out));
  }
}

// --- bad input ---------------------------------------------------------------------------

struct BadInput {
  const char* name;
  std::vector<std::string> options;  // "@file" a fixture, written below
  const char* output;
  int exitCode;
  const char* message;  // a part of the one line
};

class BadShow : public testing::TestWithParam<BadInput> {
 protected:
  static void SetUpTestSuite() {
    kit_test::WriteBin(At("wide-logo.bin"), NumberedBanner(160, 25));
    kit_test::WriteAns(At("long-banner.ans"), NumberedBanner(321, 3));
    kit_test::WriteAns(At("low-banner.ans"), NumberedBanner(100, 2));
    kit_test::WriteBytes(At("short.f16"), std::vector<uint8_t>(4095, 0));
    std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};
    for (const uint32_t word : {0u, 32u, 0u, 256u, 14u, 14u, 8u})
      for (int i = 0; i < 4; ++i) psf.push_back(static_cast<uint8_t>(word >> (8 * i)));
    psf.resize(psf.size() + 256 * 14);
    kit_test::WriteBytes(At("eight-by-fourteen.psf"), psf);
    testing_support::WriteFile(At("long.txt"), "ok\n" + std::string(80, 'x') + "\n");
    testing_support::WriteFile(At("euro.txt"), "ok\nprice 5 \xE2\x82\xAC\n");
    testing_support::WriteFile(At("five.txt"), "1\n2\n3\n4\n5\n");
    testing_support::WriteFile(At("rows.show"), "rows = 4\n");
  }
};

TEST_P(BadShow, SaysOneLineAndWritesNothing) {
  const BadInput c = GetParam();
  // A folder of the case's own, so that the file's name is one DOS runs.
  const std::string folder = At(std::string("bad-") + c.name);
  std::filesystem::create_directories(folder);
  const std::string output = folder + "/BAD." + c.output;
  const std::string kept = "an older file, kept";
  testing_support::WriteFile(output, kept);
  std::vector<std::string> argv = {Make};
  for (const std::string& option : c.options)
    argv.push_back(option[0] == '@' ? At(option.substr(1)) : option);
  argv.push_back("-o");
  argv.push_back(output);
  const auto run = RunChild(argv);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("glowbug-make: "), 0u) << run.err;
  if (c.exitCode == 1) {
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ReadFile(output), kept);
  // Nothing else in the folder: no temporary file left behind.
  for (const std::string& name : testing_support::FolderNames(folder))
    EXPECT_EQ(name, "BAD." + std::string(c.output));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadShow,
    testing::Values(
        BadInput{
            "LogoNot80", {"--logo", "@wide-logo.bin"}, "COM", 1, "wide; the screen it fills is 80"},
        BadInput{"BannerTooLong",
                 {"--banner", "@long-banner.ans"},
                 "COM",
                 1,
                 "321 cells wide; a band row of 3 holds 320"},
        BadInput{"BannerTooLongForOneRowLess",
                 {"--banner", "@long-banner.ans", "--rows", "3"},
                 "html",
                 1,
                 "holds 320"},
        BadInput{"BannerTooFewRows",
                 {"--banner", "@low-banner.ans", "--rows", "3"},
                 "COM",
                 1,
                 "the band asks for 3"},
        BadInput{"FontWrongSize", {"--font", "@short.f16"}, "COM", 1, "short.f16"},
        BadInput{"FontWrongHeight",
                 {"--font", "@eight-by-fourteen.psf"},
                 "COM",
                 1,
                 "eight-by-fourteen.psf"},
        BadInput{"CreditTooLong",
                 {"--credits", "@long.txt"},
                 "COM",
                 1,
                 "line 2 is longer than 79 characters"},
        BadInput{
            "CreditNotCp437", {"--credits", "@euro.txt"}, "COM", 1, "line 2, column 9: U+20AC"},
        BadInput{"CreditFiveLines", {"--credits", "@five.txt"}, "gif", 1, "more than 4 lines"},
        BadInput{
            "RowsInShowFile", {"--show", "@rows.show"}, "COM", 1, "rows is 1, 2 or 3, not '4'"},
        BadInput{"RowsOnCommandLine", {"--rows", "4"}, "COM", 2, "--rows"},
        BadInput{"MissingFile", {"--logo", "@no-such.ans"}, "COM", 1, "no-such.ans"},
        BadInput{"UnknownFormat", {}, "txt", 2, "names no format glowbug-make makes"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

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
#include "configured_places.h"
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
  std::string err = "";              // what glowbug-make says of it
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
  EXPECT_EQ(run.err, GetParam().err);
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
                    // The source's 100 lines, of which the screen is the first 25.
                    NamedBuiltIn{"LogoXb",
                                 {"--logo", (Source / "assets/LogoBlock.xb").string()},
                                 "glowbug-make: " + (Source / "assets/LogoBlock.xb").string() +
                                     ": the logo takes columns 0-79 of 80 and rows 0-24 of 100 "
                                     "(--logo-at COLUMN,ROW chooses)\n"},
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

// Where glowbug-make finds its parts and page. A build tree's takes the page its build was
// configured with, the one the install carries, wherever the tree is: a copy with the parts
// beside it, in a folder named build, takes the same page, not a web/page/ beside it. A copy
// with nothing beside it names every place it looked.
TEST(KitPlaces, ABuildTreesPageIsTheConfiguredOneWhereverTheTreeIs) {
  if (!std::filesystem::exists(BuiltPage)) GTEST_SKIP() << "no web build at " << BuiltPage;
  const std::filesystem::path tree = std::filesystem::path(Make).parent_path();
  const std::filesystem::path copy = At("elsewhere/build/dev");
  std::filesystem::create_directories(copy);
  std::filesystem::copy_file(Make, copy / "glowbug-make");
  for (const char* part : {"UNPACKER.BIN", "GLOWUNP.COM", "GLOWUNP.places"})
    std::filesystem::copy_file(tree / part, copy / part);
  for (const std::string& make : {Make, (copy / "glowbug-make").string()}) {
    SCOPED_TRACE(make);
    std::filesystem::remove_all(At("made"));
    std::filesystem::create_directories(At("made"));
    const auto made = RunChild({make, "-o", At("made/page.html"), "-o", At("made/SHOW.COM")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(ReadFile(At("made/page.html")) == ReadFile(BuiltPage)) << "another page";
    EXPECT_TRUE(ReadFile(At("made/SHOW.COM")) == ReadFile(BuiltCom)) << "another program";
  }
}

TEST(KitPlaces, ACopyWithNothingBesideItNamesEveryPlaceItLooked) {
  const std::filesystem::path installed = make_tool::ConfiguredDataFolder;
  if (std::filesystem::exists(installed / "GLOWUNP.places") ||
      std::filesystem::exists(installed / "glowbug.html"))
    GTEST_SKIP() << "glowbug is installed in " << installed;
  const std::filesystem::path lone = At("lone/bin");
  std::filesystem::create_directories(lone);
  std::filesystem::copy_file(Make, lone / "glowbug-make");
  const std::string share = At("lone/share/glowbug");
  struct Case {
    const char* output;
    std::string err;
  } const cases[] = {
      {"LONE.COM",
       "glowbug-make: no built program parts (UNPACKER.BIN, GLOWUNP.COM, "
       "GLOWUNP.places) in " +
           lone.string() + ", " + share + " or " + installed.string() +
           "; a build with the DOS program makes them\n"},
      {"lone.html", "glowbug-make: no built page at " + lone.string() + "/glowbug.html, " + share +
                        "/glowbug.html or " + installed.string() +
                        "/glowbug.html; the web preset builds it (cmake --preset web && cmake "
                        "--build --preset web), or --page names one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const auto missing = RunChild({(lone / "glowbug-make").string(), "-o", At(c.output)});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(At(c.output)));
  }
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

// With --blink, the one line glowbug-make says names every drawing whose bright backgrounds
// will blink; without bright backgrounds, or with the iCE colours the drawings ask for,
// nothing is said. The show is made either way.
TEST(IceColours, AreSaidInOneLineNamingEachDrawing) {
  WriteIceAns(At("ice-logo.ans"), 80, 25);
  WriteIceAns(At("ice-banner.ans"), 100, 3);
  kit_test::WriteAns(At("plain-banner.ans"), BuiltInBanner());
  const std::string blink = " iCE colours' bright backgrounds will blink, as --blink asks\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string err;
  } const cases[] = {
      {"the logo",
       {"--blink", "--logo", At("ice-logo.ans")},
       "glowbug-make: " + At("ice-logo.ans") + ": its" + blink},
      {"the banner",
       {"--blink", "--banner", At("ice-banner.ans")},
       "glowbug-make: " + At("ice-banner.ans") + ": its" + blink},
      {"both",
       {"--blink", "--logo", At("ice-logo.ans"), "--banner", At("ice-banner.ans")},
       "glowbug-make: " + At("ice-logo.ans") + " and " + At("ice-banner.ans") + ": their" + blink},
      {"the logo, with a plain banner",
       {"--blink", "--logo", At("ice-logo.ans"), "--banner", At("plain-banner.ans")},
       "glowbug-make: " + At("ice-logo.ans") + ": its" + blink},
      {"no bright backgrounds", {"--blink", "--banner", At("plain-banner.ans")}, ""},
      {"iCE colours as the logo asks", {"--logo", At("ice-logo.ans")}, ""},
      {"iCE colours as the banner asks", {"--banner", At("ice-banner.ans")}, ""},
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
    Cells blankTop = NumberedBanner(100, 4);
    for (size_t i = 0; i < 2 * 100 * 2; i += 2)
      blankTop.bytes[i] = 0x20, blankTop.bytes[i + 1] = 0x07;
    kit_test::WriteAns(At("blank-top-banner.ans"), blankTop);
    kit_test::WriteBytes(At("bare-80.bin"), std::vector<uint8_t>(80 * 59 * 2, 0x41));
    kit_test::WriteBytes(At("short.f16"), std::vector<uint8_t>(4095, 0));
    std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};
    for (const uint32_t word : {0u, 32u, 0u, 256u, 14u, 14u, 8u})
      for (int i = 0; i < 4; ++i) psf.push_back(static_cast<uint8_t>(word >> (8 * i)));
    psf.resize(psf.size() + 256 * 14);
    kit_test::WriteBytes(At("eight-by-fourteen.psf"), psf);
    testing_support::WriteFile(At("long.txt"), "ok\n" + std::string(80, 'x') + "\n");
    testing_support::WriteFile(At("euro.txt"), "ok\nprice 5 \xE2\x82\xAC\n");
    testing_support::WriteFile(At("five.txt"), "1\n2\n3\n4\n5\n");
    // What a careless decoder takes for characters: an overlong "A", a surrogate, a code
    // point past U+10FFFF, a lead byte past F4h.
    testing_support::WriteFile(At("overlong.txt"), "ok\nx\xC1\x81\n");
    testing_support::WriteFile(At("surrogate.txt"), "ok\nxy\xED\xA0\x80\n");
    testing_support::WriteFile(At("past-unicode.txt"), "\xF4\x90\x80\x80\n");
    testing_support::WriteFile(At("five-bytes.txt"), "abc\xF8\x88\x80\x80\x80\n");
    testing_support::WriteFile(At("rows.show"), "rows = 4\n");
    std::vector<uint8_t> font = kit_test::TdfFile("CUT", 1, 0, {{'H', 1, {"h"}}, {'I', 1, {"i"}}});
    font.resize(150);
    kit_test::WriteBytes(At("cut.tdf"), font);
    testing_support::WriteFile(At("colour.show"), "banner-text = HI\nbanner-colour = red\n");
    testing_support::WriteFile(At("logo-at.show"), "# a window\nlogo-at = 3\n");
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
        BadInput{"LogoWindowOutside",
                 {"--logo", "@wide-logo.bin", "--logo-at", "160,0"},
                 "COM",
                 1,
                 "the logo is 160 columns by 25 rows; --logo-at 160,0 starts outside it"},
        BadInput{"BannerRowsBlank",
                 {"--banner", "@blank-top-banner.ans", "--rows", "2"},
                 "COM",
                 1,
                 "the banner's rows 0-1 are blank: the band would show nothing (--banner-at ROW "
                 "chooses its first row)"},
        BadInput{"BannerAtPastItsRows",
                 {"--banner", "@blank-top-banner.ans", "--banner-at", "2"},
                 "COM",
                 1,
                 "the banner has 4 rows; --banner-at 2 and 3 band rows ask for rows 2-4"},
        BadInput{"BinWithoutWidth",
                 {"--logo", "@bare-80.bin"},
                 "COM",
                 1,
                 "4720 cells do not make whole rows of 160; --columns N gives its width"},
        BadInput{"ColumnsZero", {"--columns", "0"}, "COM", 2, "--columns takes 1 to 1000"},
        BadInput{"LogoAtOneNumber", {"--logo-at", "3"}, "COM", 2, "--logo-at takes COLUMN,ROW"},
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
        BadInput{"CreditOverlong",
                 {"--credits", "@overlong.txt"},
                 "COM",
                 1,
                 "line 2, column 2: not UTF-8"},
        BadInput{"CreditSurrogate",
                 {"--credits", "@surrogate.txt"},
                 "COM",
                 1,
                 "line 2, column 3: not UTF-8"},
        BadInput{"CreditPastUnicode",
                 {"--credits", "@past-unicode.txt"},
                 "COM",
                 1,
                 "line 1, column 1: not UTF-8"},
        BadInput{"CreditFiveByteForm",
                 {"--credits", "@five-bytes.txt"},
                 "COM",
                 1,
                 "line 1, column 4: not UTF-8"},
        BadInput{"CreditFiveLines", {"--credits", "@five.txt"}, "gif", 1, "more than 4 lines"},
        BadInput{
            "RowsInShowFile", {"--show", "@rows.show"}, "COM", 1, "rows is 1, 2 or 3, not '4'"},
        BadInput{"RowsOnCommandLine", {"--rows", "4"}, "COM", 2, "--rows"},
        BadInput{"LogoAtInShowFile",
                 {"--show", "@logo-at.show"},
                 "COM",
                 1,
                 "logo-at.show: line 2: --logo-at takes COLUMN,ROW, two numbers from 0, not '3'"},
        BadInput{"MissingFile", {"--logo", "@no-such.ans"}, "COM", 1, "no-such.ans"},
        BadInput{"UnknownFormat", {}, "txt", 2, "names no format glowbug-make makes"},
        BadInput{"LogoOfAKindNotRead",
                 {"--logo", "@five.txt"},
                 "COM",
                 1,
                 "five.txt: not a kind of file this tool reads (.xb, .bin, .ans, .adf, .idf, "
                 ".pcb, .tnd)"},
        BadInput{"FontOfAKindNotRead",
                 {"--font", "@five.txt"},
                 "COM",
                 1,
                 "five.txt: not a kind of file this tool reads (.f16, .psf, .psf.gz, .xb, .adf, "
                 ".idf)"},
        BadInput{"BannerFontCutShort",
                 {"--banner-text", "HI", "--banner-font", "@cut.tdf"},
                 "COM",
                 1,
                 "cut.tdf: the font's header is cut short: 130 bytes of 213"},
        BadInput{"BannerFontNotTheDraws",
                 {"--banner-text", "HI", "--banner-font", "@short.f16"},
                 "html",
                 1,
                 "short.f16: not a TheDraw font"},
        BadInput{"BannerFontMissing",
                 {"--banner-text", "HI", "--banner-font", "@no-such.tdf"},
                 "COM",
                 1,
                 "no-such.tdf"},
        BadInput{
            "BannerTextTooLong",
            {"--banner-text", std::string(60, 'W')},
            "COM",
            1,
            "the built-in banner font: the banner is 359 cells wide; a band row of 3 holds 320"},
        BadInput{"BannerColourInShowFile",
                 {"--show", "@colour.show"},
                 "COM",
                 1,
                 "line 2: banner-colour is 0 to 255 or 0x00 to 0xFF, not 'red'"},
        BadInput{"BannerColourPast255",
                 {"--banner-text", "HI", "--banner-colour", "256"},
                 "COM",
                 2,
                 "--banner-colour takes 0 to 255"},
        BadInput{"BannerTextEmpty", {"--banner-text", ""}, "COM", 2, "--banner-text needs a text"},
        BadInput{"StandardInputTwice",
                 {"--logo", "-", "--credits", "-"},
                 "COM",
                 2,
                 "--credits - and --logo - both name standard input, which is read once"},
        BadInput{"StandardInputAsShowAndPart",
                 {"--show", "-", "--font", "-"},
                 "gif",
                 2,
                 "--font - and --show - both name standard input"}),
    [](const auto& p) { return std::string(p.param.name); });

// Every format glowbug-make writes alike: nothing on standard output, and a fault, the
// recorder's too, under glowbug-make's name.
TEST(KitOutput, SaysNothingOnStandardOutputAndFaultsUnderItsOwnName) {
  const std::string folder = testing_support::MakeTempFolder(Scratch(), "quiet");
  std::vector<std::string> formats = {"COM", "gif", "apng"};
  if (std::filesystem::exists(BuiltPage)) formats.push_back("html");
  for (const std::string& format : formats) {
    SCOPED_TRACE(format);
    std::vector<std::string> page;
    if (format == "html") page = {"--page", BuiltPage};
    std::vector<std::string> argv = {Make, "-o", folder + "/made." + format};
    argv.insert(argv.end(), page.begin(), page.end());
    const auto made = RunChild(argv);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(made.err, "");
    const std::string nowhere = folder + "/no-folder/made." + format;
    argv = {Make, "-o", nowhere};
    argv.insert(argv.end(), page.begin(), page.end());
    const auto failed = RunChild(argv);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "glowbug-make: " + nowhere + ": No such file or directory\n");
  }
}

// A part read from a pipe on standard input makes what the same part read from its file makes,
// in every format: the recorder glowbug-make starts reads the bytes glowbug-make read.
class StandardInputPart : public testing::TestWithParam<const char*> {};

TEST_P(StandardInputPart, MakesWhatTheFileMakes) {
  const std::string format = GetParam();
  if (format == "html" && !std::filesystem::exists(BuiltPage))
    GTEST_SKIP() << "no web build at " << BuiltPage;
  const std::string folder = testing_support::MakeTempFolder(Scratch(), "stdin");
  testing_support::WriteFile(folder + "/two.show", "rows = 2\n");
  const std::filesystem::path examples = Source / "examples" / "show";
  const std::pair<const char*, std::string> parts[] = {
      {"--logo", (examples / "logo.ans").string()},
      {"--banner", (examples / "banner.ans").string()},
      {"--font", (Source / "assets" / "fonts" / "TitleFont.f16").string()},
      {"--credits", (examples / "credits.txt").string()},
      {"--show", folder + "/two.show"},
  };
  for (const auto& [option, file] : parts) {
    SCOPED_TRACE(option);
    const std::string fromFile = folder + "/file." + format, piped = folder + "/piped." + format;
    std::vector<std::string> page;
    if (format == "html") page = {"--page", BuiltPage};
    std::vector<std::string> argv = {Make, option, file, "-o", fromFile};
    argv.insert(argv.end(), page.begin(), page.end());
    const auto made = RunChild(argv);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    argv = {"/bin/sh", "-c", "f=$1; shift; cat \"$f\" | \"$@\"", "sh", file, Make, option, "-",
            "-o",      piped};
    argv.insert(argv.end(), page.begin(), page.end());
    const auto run = RunChild(argv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadFile(piped) == ReadFile(fromFile)) << "differs from the file's";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StandardInputPart, testing::Values("COM", "html", "gif", "apng"),
                         [](const auto& p) { return std::string(p.param); });

// A show file names files in its own folder only, unless the command line names the part or
// gives --allow-outside; and its rough edges: a byte-order mark, UTF-16, "-", empty values,
// a name given twice. Each refusal names the line.
TEST(ShowFile, KeepsToItsFolderAndSaysWhichLineIsWrong) {
  const std::string base = testing_support::MakeTempFolder(Scratch(), "show-folder");
  const std::string folder = base + "/show";
  std::filesystem::create_directories(folder + "/sub");
  testing_support::WriteFile(base + "/secret.txt", "a secret\n");
  testing_support::WriteFile(folder + "/sub/credits.txt", "hello\n");
  std::filesystem::create_symlink("sub/credits.txt", folder + "/in-link");
  std::filesystem::create_symlink("../secret.txt", folder + "/out-link");
  std::filesystem::create_symlink("..", folder + "/up");
  const std::string remedy =
      "; a show file names files in its own folder: name it on the command line (--credits) or "
      "give --allow-outside";
  struct Case {
    const char* what;
    std::string text;
    bool allowOutside = false;
    std::string commandLineCredits;
    std::string problem;  // after "<show>: "; empty: resolved
  };
  const Case cases[] = {
      {"a file below", "credits = sub/credits.txt\n", false, "", ""},
      {"a link that stays inside", "credits = in-link\n", false, "", ""},
      {"an absolute path", "credits = /etc/passwd\n", false, "",
       "line 1: credits = /etc/passwd is an absolute path" + remedy},
      {"'..' out", "credits = ../secret.txt\n", false, "",
       "line 1: credits = ../secret.txt leads out of the show file's folder" + remedy},
      {"'..' out through a folder below", "\n# the credits\ncredits = sub/../../secret.txt\n",
       false, "", "line 3: credits = sub/../../secret.txt leads out of the show file's folder"},
      {"a link out", "credits = out-link\n", false, "",
       "line 1: credits = out-link leads out of the show file's folder through a symbolic link"},
      {"a linked folder out", "credits = up/secret.txt\n", false, "",
       "line 1: credits = up/secret.txt leads out of the show file's folder through a symbolic "
       "link"},
      {"outside, allowed", "credits = ../secret.txt\n", true, "", ""},
      {"outside, named on the command line", "credits = /etc/passwd\n", false, base + "/secret.txt",
       ""},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "credits = sub/credits.txt\n",
       false, "", ""},
      {"UTF-16 with its mark",
       std::string("\xFF\xFE"
                   "c\0=\0x\0",
                   8),
       false, "", "UTF-16 (or holds NUL bytes); a show file is UTF-8 text"},
      {"UTF-16 without a mark", std::string("c\0r\0e\0", 6), false, "", "UTF-16"},
      {"standard input", "logo = -\n", false, "",
       "line 1: logo = - would be standard input, which only the command line names (--logo -)"},
      {"an empty value", "rows = 2\nbanner =\n", false, "", "line 2: banner = needs a file name"},
      {"a name given twice", "credits = sub/credits.txt\n\ncredits = in-link\n", false, "",
       "line 3: credits is given twice, on lines 1 and 3"},
      {"rows given twice", "rows = 2\nrows = 2\n", false, "",
       "line 2: rows is given twice, on lines 1 and 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder + "/case.show";
    testing_support::WriteFile(path, c.text);
    command_line::ShowFiles given;
    given.show = path;
    given.allowOutside = c.allowOutside;
    given.credits = c.commandLineCredits;
    try {
      const command_line::ShowFiles named = show::ResolveShowFile(given);
      EXPECT_EQ(c.problem, "") << "resolved";
      if (!c.commandLineCredits.empty()) {
        EXPECT_EQ(named.credits, c.commandLineCredits);
      }
    } catch (const std::exception& error) {
      ASSERT_NE(c.problem, "") << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(path + ": " + c.problem, 0), 0u) << error.what();
    }
  }
  // Through glowbug-make, the same refusal, and --allow-outside lets the file in.
  testing_support::WriteFile(folder + "/out.show", "credits = ../secret.txt\n");
  const auto refused = RunChild({Make, "--show", folder + "/out.show", "-o", base + "/x.COM"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "glowbug-make: " + folder +
                             "/out.show: line 1: credits = ../secret.txt leads out of the show "
                             "file's folder" +
                             remedy + "\n");
  EXPECT_FALSE(std::filesystem::exists(base + "/x.COM"));
  const auto allowed =
      RunChild({Make, "--show", folder + "/out.show", "--allow-outside", "-o", base + "/x.COM"});
  EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
}

// An -o that is one of the make's inputs under any name, or a file every later make needs, is
// refused before anything is read or written: the file stays as it was.
TEST(KitOutput, ThatIsAnInputIsRefusedAndTheInputKept) {
  const std::string folder = testing_support::MakeTempFolder(Scratch(), "alias");
  const auto in = [&folder](const std::string& name) { return folder + "/" + name; };
  kit_test::WriteAns(in("logo.ans"), BuiltInLogo());
  testing_support::WriteFile(in("c.html"), "the credits\n");
  testing_support::WriteFile(in("s.html"), "logo = logo.ans\n");
  testing_support::WriteFile(in("page.html"), "<html>a page of someone's</html>\n");
  ASSERT_EQ(link(in("logo.ans").c_str(), in("hard.com").c_str()), 0);
  ASSERT_EQ(symlink("logo.ans", in("soft.com").c_str()), 0);
  testing_support::WriteFile(in("parts.show"), "credits = c.html\n");
  const std::filesystem::path tree = std::filesystem::path(Make).parent_path();
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string output;  // the file that must stay as it is
  };
  std::vector<Case> cases = {
      {"the show file", {"--show", in("s.html")}, in("s.html")},
      {"the credits", {"--credits", in("c.html")}, in("c.html")},
      {"a part the show file names", {"--show", in("parts.show")}, in("c.html")},
      {"the page named", {"--page", in("page.html")}, in("page.html")},
      {"a hard link to the logo", {"--logo", in("logo.ans")}, in("hard.com")},
      {"a symbolic link to the logo", {"--logo", in("logo.ans")}, in("soft.com")},
      {"the program image", {}, (tree / "GLOWUNP.COM").string()},
  };
  const std::filesystem::path page = tree.parent_path() / "web" / "page" / "glowbug.html";
  if (std::filesystem::exists(page)) cases.push_back({"the built page", {}, page.string()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadFile(c.output);
    std::vector<std::string> argv = {Make};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"-o", c.output});
    const auto run = RunChild(argv);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err.find("glowbug-make: -o '" + c.output + "' is the input '"), 0u) << run.err;
    EXPECT_NE(run.err.find("': it would be replaced"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadFile(c.output) == before) << "changed";
  }
  EXPECT_TRUE(std::filesystem::is_symlink(in("soft.com")));
}

}  // namespace

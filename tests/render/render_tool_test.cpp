// glowbug-render from the command line: what it writes and how it refuses bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/artfiles/bin_file.h"
#include "common/artfiles/xbin.h"
#include "common/png/png_reader.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/render/render_fixtures.h"
#include "tests/support/monitor_rows.h"

namespace {

// Joins `name` to the directory the build passes in as GLOWBUG_RENDER_TEST_OUT. Nothing here
// creates that directory, so it has to exist before a test writes into it.
std::string OutPath(const std::string& name) {
  return std::string(GLOWBUG_RENDER_TEST_OUT) + "/" + name;
}

struct Result {
  // The exit status, or -1 when the pipe could not be opened or the process did not exit normally,
  // as when a signal ended it.
  int code;
  std::string output;  // standard error and output together
};

// Runs the tool through the shell by popen. `arguments` goes into the command line as it stands,
// so callers put single quotes around each path they build.
Result RunTool(const std::string& arguments) {
  // popen hands back standard output alone; 2>&1 adds the error messages the refusal test
  // searches.
  const std::string command = std::string("'") + GLOWBUG_RENDER_PATH + "' " + arguments + " 2>&1";
  Result result{-1, {}};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[512];
  // Reads to the end of the output before pclose, so a tool that writes more than the pipe holds
  // is neither blocked nor cut off.
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. A crash becomes -1, which matches none of the
  // codes 0, 1 and 2 the tests expect.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// glowbug-render's PNG for `arguments` (with -o OUT added), read back; `label` for messages.
// The tests run side by side as processes of their own: each writes a file named for it.
void RenderPng(const std::string& arguments, const std::string& label, png::RgbImage& image) {
  const std::string out =
      OutPath(std::string("tool-") + testing::UnitTest::GetInstance()->current_test_info()->name() +
              ".png");
  // The cases of one test share this file name, so a picture left by the case before could
  // otherwise pass for this one's.
  std::remove(out.c_str());
  const Result run = RunTool(arguments + " -o '" + out + "'");
  // A failed ASSERT returns from this helper only, and needs it to return void: hence the `image`
  // parameter, and ASSERT_NO_FATAL_FAILURE around each call.
  ASSERT_EQ(run.code, 0) << label << ": " << run.output;
  std::string error;
  ASSERT_TRUE(png::ReadPngRgb(out, image, error)) << label << ": " << error;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

TEST(RenderTool, DrawsACharacterSetAsASheetOfSixteenBySixteen) {
  const auto font = render_test::PatternFont();
  const std::string in = OutPath("tool-pattern.f16");
  WriteBytes(in, std::vector<uint8_t>(font.begin(), font.end()));
  // A sheet is 16 glyphs across and 16 down, 16 lines each. With no options the cell is 9 dots
  // wide: 16 x 9 = 144 by 16 x 16 = 256; --scale 3 makes that 432 by 768.
  struct Case {
    const char* options;
    int width, height;
  } const cases[] = {{"", 144, 256},
                     {"--cells 8", 128, 256},
                     {"--cells 9 --scale 3", 432, 768},
                     {"--aspect dots --scale 2", 288, 512},
                     // 256 lines x 27/20 = 345.6, and x 24/20 = 307.2, to the nearest line.
                     {"--aspect 4:3", 144, 346},
                     {"--aspect 4:3 --cells 8", 128, 307}};
  for (const Case& c : cases) {
    png::RgbImage image;
    ASSERT_NO_FATAL_FAILURE(RenderPng(std::string(c.options) + " '" + in + "'", c.options, image));
    EXPECT_EQ(image.width, c.width) << c.options;
    EXPECT_EQ(image.height, c.height) << c.options;
  }
}

// The program's screen is a picture for people: 4:3 unless --aspect dots, and each line of the
// dots where the monitor's shape puts it.
TEST(RenderTool, DrawsTheProgramsScreenInTheMonitorsShape) {
  // 80 cells of 9 dots are 720 wide, and 25 rows of 16 lines are 400 high. At 4:3 the height is
  // 720 x 3/4 = 540; cells of 8 dots give 640 and 480. --scale 2 doubles both sides of the 4:3
  // picture.
  struct Case {
    const char* options;
    int width, height;
  } const cases[] = {{"", 720, 540},
                     {"--aspect dots", 720, 400},
                     {"--aspect 4:3 --cells 8", 640, 480},
                     {"--scale 2", 1440, 1080}};
  // Kept in the order of `cases`, because the check after the loop picks them by index: 1 is the
  // plain dots, 0 the same screen at 4:3. Moving a case means changing those indices.
  std::vector<png::RgbImage> images;
  for (const Case& c : cases) {
    png::RgbImage image;
    ASSERT_NO_FATAL_FAILURE(RenderPng(std::string(c.options) + " --screen 3000", c.options, image));
    EXPECT_EQ(image.width, c.width) << c.options;
    EXPECT_EQ(image.height, c.height) << c.options;
    images.push_back(image);
  }
  testing_support::ExpectMonitorRows(images[1], images[0]);
}

// An XBIN's own font, palette and blink mode reach the picture, and SAUCE's letter spacing
// chooses the cell width unless --cells says otherwise.
TEST(RenderTool, DrawsAnXbinWithItsFontPaletteAndBlinkMode) {
  const auto font = render_test::PatternFont();
  artfiles::XBinImage xbin;
  xbin.width = 80;
  xbin.height = 25;
  xbin.palette.emplace();
  // 23 is odd, so i * 23 modulo 64 differs for all 48 values while staying within 6 bits: a
  // mixed-up colour or component shows in the picture.
  for (int i = 0; i < 48; ++i) (*xbin.palette)[i] = static_cast<uint8_t>((i * 23) % 64);
  xbin.font.assign(font.begin(), font.end());
  xbin.cells = render_test::PatternScreen();
  xbin.sauce.emplace();
  xbin.sauce->dataType = artfiles::SauceDataXBin;
  xbin.sauce->flags = 0x02;  // 8-dot letter spacing

  // The first case gives no --cells, so its 8 has to come from SAUCE; the others override it with
  // 9. The last two draw the same blinking file, with the blinking text in its on phase and then
  // in its off phase.
  struct Case {
    const char* options;
    bool nonBlink;
    int cellWidth;
    bool textPhase;
  } const cases[] = {{"", true, 8, true},
                     {"--cells 9", true, 9, true},
                     {"--cells 9", false, 9, true},
                     {"--cells 9 --blink-off", false, 9, false}};
  for (const Case& c : cases) {
    xbin.nonBlink = c.nonBlink;
    const std::string in = OutPath("tool-pattern.xb");
    artfiles::WriteXBin(in, xbin);
    png::RgbImage image;
    ASSERT_NO_FATAL_FAILURE(RenderPng(std::string(c.options) + " '" + in + "'", c.options, image));

    // The expected picture is made in this process from the same cells, font and palette. `screen`
    // takes pointers into `xbin` and `font`, so both must stay alive and unchanged until Rasterize
    // returns.
    render::TextScreen screen;
    screen.cells = xbin.cells.data();
    screen.font = render::Glyphs{font.data(), 16};
    // The cells come from a file, which has no cursor to draw.
    screen.cursor.hidden = true;
    screen.cellWidth = c.cellWidth;
    screen.blink = !c.nonBlink;
    screen.phases.text = c.textPhase;
    const int width = render::ImageWidth(screen);
    ASSERT_EQ(image.width, width) << c.options;
    ASSERT_EQ(image.height, 400) << c.options;
    // One palette index per dot; ToRgb then turns each into three bytes, the layout compared with
    // the PNG.
    std::vector<uint8_t> indices(static_cast<size_t>(width) * 400);
    render::Rasterize(screen, indices.data(), width);
    std::vector<uint8_t> rgb(indices.size() * 3);
    render::ToRgb(indices.data(), indices.size(), render::PaletteFromDac(xbin.palette->data()),
                  rgb.data());
    EXPECT_TRUE(rgb == image.rgb) << c.options << (c.nonBlink ? " non-blink" : " blink")
                                  << ": the picture differs from the rasterizer's";
  }
}

// BIN has no header: 160 columns unless SAUCE or else --columns gives the width.
TEST(RenderTool, TakesABinFilesWidthFromSauceOr160) {
  artfiles::BinImage plain;
  plain.width = 160;
  plain.height = 2;
  // Both images hold 640 bytes (160 x 2 x 2 and 80 x 4 x 2), so the file length does not tell them
  // apart. Read at 80 columns, the plain one has 640 / 160 = 4 rows, 64 lines.
  plain.cells.assign(160 * 2 * 2, 0x07);
  artfiles::BinImage narrow;
  narrow.width = 80;
  narrow.height = 4;
  narrow.cells.assign(80 * 4 * 2, 0x07);
  narrow.sauce.emplace();
  struct Case {
    const char* name;
    // A reference: `plain` and `narrow` must outlive the table.
    const artfiles::BinImage& bin;
    const char* options;
    int width, height;
  } const cases[] = {{"tool-plain.bin", plain, "", 1440, 32},
                     {"tool-narrow.bin", narrow, "", 720, 64},
                     {"tool-plain-by-columns.bin", plain, " --columns 80", 720, 64},
                     {"tool-narrow-by-sauce.bin", narrow, " --columns 160", 720, 64}};
  for (const Case& c : cases) {
    const std::string in = OutPath(c.name);
    artfiles::WriteBin(in, c.bin);
    png::RgbImage image;
    ASSERT_NO_FATAL_FAILURE(RenderPng("'" + in + "'" + c.options, c.name, image));
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
  }
}

// ANSI art is drawn at SAUCE's width with attribute bit 7 as SAUCE's iCE flag says: a bright
// background, or blink (its on phase: the background stays dark).
TEST(RenderTool, DrawsAnAnsiFilesIceColoursAsBrightBackgrounds) {
  // Blink (5) and a light grey background (47), then one space. A space lights no dots, so the
  // first dot of the picture shows the background colour.
  const std::vector<uint8_t> data = {0x1B, '[', '5', ';', '4', '7', 'm', ' '};
  struct Case {
    const char* name;
    bool ice;
    uint8_t red;  // of the first dot: bright white FFh, or light grey AAh
  } const cases[] = {{"tool-ice.ans", true, 0xFF}, {"tool-blink.ans", false, 0xAA}};
  for (const Case& c : cases) {
    artfiles::SauceRecord sauce;
    sauce.dataType = artfiles::SauceDataCharacter;
    sauce.fileType = 1;
    // The width in columns: 40 cells of 8 dots make the 320 expected below.
    sauce.tInfo1 = 40;
    sauce.flags = c.ice ? 1 : 0;
    std::vector<uint8_t> file = data;
    const std::vector<uint8_t> trailer =
        artfiles::SauceTrailer(sauce, static_cast<uint32_t>(data.size()));
    // SAUCE sits at the end of a file, so the trailer follows the art.
    file.insert(file.end(), trailer.begin(), trailer.end());
    const std::string in = OutPath(c.name);
    WriteBytes(in, file);
    png::RgbImage image;
    ASSERT_NO_FATAL_FAILURE(RenderPng("--cells 8 '" + in + "'", c.name, image));
    EXPECT_EQ(image.width, 320) << c.name;
    EXPECT_EQ(image.height, 16) << c.name;
    EXPECT_EQ(image.rgb[0], c.red) << c.name;
  }
}

TEST(RenderTool, RefusesBadInputWithAMessage) {
  const std::string shortFont = OutPath("tool-short.f16");
  // One byte short of 256 glyphs x 16 rows = 4096.
  WriteBytes(shortFont, std::vector<uint8_t>(4095, 0));
  const std::string badXbin = OutPath("tool-bad.xb");
  // The signature is right but the file stops after 6 bytes, inside the 11-byte header.
  WriteBytes(badXbin, {'X', 'B', 'I', 'N', 0x1A, 80});
  const std::string oddBin = OutPath("tool-odd.bin");
  WriteBytes(oddBin, {0x41, 0x07, 0x42});
  const std::string deepAns = OutPath("tool-deep.ans");
  // Moves the cursor to row 20000 and draws one character there.
  WriteBytes(deepAns, {0x1B, '[', '2', '0', '0', '0', '0', 'H', 'x'});
  const std::string out = OutPath("tool-refused.png");
  struct Case {
    std::string arguments;
    // 1 for a file that cannot be read or drawn, 2 for a wrong command line. The x.f16 of the
    // latter cases is never written here, so the options must be refused before the file is
    // opened.
    int code;
    std::string message;
  } const cases[] = {
      {"'" + shortFont + "' -o '" + out + "'", 1, "4095"},
      {"'" + badXbin + "' -o '" + out + "'", 1, "tool-bad.xb: the XBIN header is cut short"},
      {"'" + oddBin + "' -o '" + out + "'", 1, "tool-odd.bin: 3 bytes of cells is an odd number"},
      {"'" + deepAns + "' -o '" + out + "'", 1, "tool-deep.ans: it draws on line 10001"},
      {"'" + OutPath("no-such.f16") + "' -o '" + out + "'", 1, "no-such.f16"},
      {"'" + shortFont + ".txt' -o '" + out + "'", 1, ".txt"},
      {"--cells 7 x.f16 -o '" + out + "'", 2, "--cells is 8 or 9"},
      {"--scale 0 x.f16 -o '" + out + "'", 2, "--scale is 1 to 16"},
      {"--aspect 16:9 x.f16 -o '" + out + "'", 2, "--aspect takes 4:3 or dots, not '16:9'"},
      {"x.f16", 2, "no -o"},
      {"-o '" + out + "'", 2, "no FILE and no --screen"},
      {"--screen soon -o '" + out + "'", 2, "--screen wants milliseconds"},
      {"--key 100 --screen 5 -o '" + out + "'", 2, "--key wants MS:CODE"},
      {"--rom-font x.f16 y.f16 -o '" + out + "'", 2, "go with --screen"},
  };
  // The table holds only this file's name. It has to exist before the loop, or its case would
  // merely repeat the missing-file one.
  WriteBytes(shortFont + ".txt", {1, 2, 3});
  for (const Case& c : cases) {
    // Clears any earlier picture, so that a file found after the run was written by this run.
    std::remove(out.c_str());
    const Result run = RunTool(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    std::FILE* file = std::fopen(out.c_str(), "rb");
    EXPECT_EQ(file, nullptr) << c.arguments << ": wrote a picture anyway";
    if (file != nullptr) std::fclose(file);
  }
}

}  // namespace

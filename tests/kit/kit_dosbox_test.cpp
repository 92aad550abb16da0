// The kit's .COM on a real PC's BIOS and DOS (DOSBox): a show of other art ends with the same
// video memory and character set as the same show on the software PC, and screenshots of its
// band show, line by line, the software PC's frames of the same show in its title set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/sauce.h"
#include "common/artfiles/xbin.h"
#include "common/png/png_reader.h"
#include "platform/pc/vga.h"
#include "render/palette.h"
#include "render/rasterizer.h"
#include "tests/dos/dosbox_session.h"
#include "tests/dos/machine_dump.h"
#include "tests/dos/screen_image.h"
#include "tests/dos/torn_screenshot.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/kit/play_in_child.h"
#include "tests/support/child_process.h"

namespace {

using kit_test::Cells;

// The key that ends the band, the same for DOSBox (after KIT shows in its title) and the
// software PC (from the program's start): the space bar.
constexpr int KeyMs = 1500;
constexpr uint16_t SpaceMake = 0x39;

struct DosShow {
  const char* name;
  int rows;
  int bannerWidth;
};

class KitInDosbox : public testing::TestWithParam<DosShow> {
 protected:
  void SetUp() override {
    const std::string missing = dosbox::MissingPrerequisite();
    ASSERT_TRUE(missing.empty()) << missing << " (run the other tests with: ctest -LE dosbox)";
  }
};

TEST_P(KitInDosbox, EndsAsTheSoftwarePcAndShowsItsBand) {
  const DosShow c = GetParam();
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-kit-dos");
  Cells logo{80, 25, {}};
  for (int cell = 0; cell < 2000; ++cell) {
    const bool band = cell >= 22 * 80;
    logo.bytes.push_back(band ? 0x20 : static_cast<uint8_t>("GLOWBUG kit "[cell % 12]));
    logo.bytes.push_back(band ? 0x07 : static_cast<uint8_t>(0x01 + cell % 7));
  }
  Cells banner{c.bannerWidth, c.rows, {}};
  for (int i = 0; i < c.bannerWidth * c.rows; ++i) {
    banner.bytes.push_back(static_cast<uint8_t>(0xB0 + i % 4));
    banner.bytes.push_back(static_cast<uint8_t>(0x0F - i % 3));
  }
  std::vector<uint8_t> font(4096);
  // The title set with its bottom row a count, so that every glyph differs from the others.
  for (size_t i = 0; i < font.size(); ++i)
    font[i] = i % 16 == 15 ? static_cast<uint8_t>(i / 16) : TitleFont[i];
  kit_test::WriteAns(folder + "/logo.ans", logo);
  kit_test::WriteAns(folder + "/banner.ans", banner);
  kit_test::WriteBytes(folder + "/font.f16", font);
  testing_support::WriteFile(folder + "/credits.txt",
                             "made with the kit\n  \xE2\x94\x80 two \xE2\x94\x80\n");
  command_line::ShowFiles files;
  files.logo = folder + "/logo.ans";
  files.banner = folder + "/banner.ans";
  files.font = folder + "/font.f16";
  files.credits = folder + "/credits.txt";
  files.rows = c.rows;
  const std::string com = folder + "/KIT.COM";
  const auto made = testing_support::RunChild(
      {GLOWBUG_MAKE_PATH, "--logo", files.logo, "--banner", files.banner, "--font", files.font,
       "--credits", files.credits, "--rows", std::to_string(c.rows), "-o", com});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  const kit_test::Played pc =
      kit_test::PlayInChild(files, {{}, 3000 / 28, 0, {{KeyMs, SpaceMake}}, {}});
  ASSERT_EQ(pc.exitCode, 0);

  dosbox::Session session;
  dosbox::Options options;
  options.batchLines = {"@echo off", "KIT", "GBDUMP AFTER.BIN"};
  options.files = {com, GBDUMP_COM_PATH};
  options.actions = {dosbox::Action{"KIT", 700, ""}, dosbox::Action{"KIT", 1100, ""},
                     dosbox::Action{"KIT", KeyMs, "space"}};
  const dosbox::Result run = session.Run(options);
  ASSERT_TRUE(run.started) << run.log;
  ASSERT_FALSE(run.timedOut) << "keys sent " << run.keysSent << ", programs seen:" << [&] {
    std::string seen;
    for (const std::string& program : run.programsSeen) seen += " " + program;
    return seen;
  }() << "\n" << run.log;
  bool exists = false;
  const dosbox::MachineDump after = dosbox::ParseDump(session.ReadFile("AFTER.BIN", &exists));
  ASSERT_TRUE(after.valid) << "no dump after the run";
  // The end: the credits' screen and the ordinary set, as the software PC left them.
  EXPECT_TRUE(std::equal(pc.end.begin(), pc.end.end(), after.vram.begin())) << "video memory";
  ASSERT_EQ(after.font.size(), 4096u);
  for (int code = 0; code < 256; ++code)
    ASSERT_TRUE(std::equal(after.font.begin() + code * 16, after.font.begin() + code * 16 + 16,
                           pc.endFont.begin() + code * 32))
        << "glyph " << code << " of the set left loaded";

  // The band: every scan line of each shot is that line of the software PC's frames, or of a
  // moment of a frame's copies, the moments going forwards down the picture (DOSBox draws a
  // line at a time while the program writes in place; see tests/dos/torn_screenshot.h).
  ASSERT_EQ(run.screenshots.size(), 2u) << "DOSBox did not save both screenshots";
  std::vector<uint8_t> titleGlyphs(4096);
  for (int code = 0; code < 256; ++code)
    std::copy_n(pc.titleFont.begin() + code * 32, 16, titleGlyphs.begin() + code * 16);
  EXPECT_TRUE(titleGlyphs == font) << "the software PC's band ran in another set";
  dosbox::BandWrites writes{logo.bytes.data(), c.rows, {logo.bytes.data()}};
  for (int frame = 1; pc.frames.count(frame) != 0; ++frame)
    writes.pages.push_back(pc.frames.at(frame).data());
  render::TextScreen look;
  look.font = render::Glyphs{titleGlyphs.data(), 16};
  look.cursor.hidden = true;
  for (const auto& shotPath : run.screenshots) {
    std::string error;
    const dosbox::IndexImage shot = dosbox::ReadScreenshot(shotPath, error);
    ASSERT_TRUE(error.empty()) << error;
    const dosbox::ShotAccount account = dosbox::ExplainShot(shot, writes, look);
    EXPECT_TRUE(account.explained)
        << shotPath.filename() << ": line " << account.firstUnexplainedLine << " (row "
        << account.firstUnexplainedLine / 16 << ") is no moment of the band's first "
        << writes.pages.size() - 1 << " frames after the lines above it";
    // Both shots fall in the band's first pass, with text in its rows.
    if (account.explained) {
      EXPECT_GT(account.lineMoments.back().frame, 1) << shotPath.filename() << " shows no band";
    }
    std::cout << shotPath.filename().string() << ": " << account.summary << "\n";
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Shows, KitInDosbox,
                         testing::Values(DosShow{"OneRowFullBanner", 1, 960},
                                         DosShow{"TwoRowsShortBanner", 2, 100},
                                         DosShow{"ThreeRowsWidth161", 3, 161}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- a show's own look -------------------------------------------------------------------

// A logo with a palette of its own, iCE colours and SAUCE's 8-dot letter spacing: DOSBox shows
// its screen as glowbug-render draws it (640 dots a line, the logo's colours, bright
// backgrounds), and the prompt after it has mode 3's colours, blink and 9-dot cells back.
TEST(KitLookInDosbox, ShowsTheLogoAsTheRenderAndLeavesMode3) {
  const std::string missing = dosbox::MissingPrerequisite();
  ASSERT_TRUE(missing.empty()) << missing << " (run the other tests with: ctest -LE dosbox)";
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-kit-look");
  artfiles::XBinImage logo;
  logo.width = 80;
  logo.height = 25;
  logo.nonBlink = true;
  std::array<uint8_t, 48> colours{};
  for (int i = 0; i < 48; ++i)
    colours[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 23) % 64);
  logo.palette = colours;
  // Each glyph its top half lit: a cell shows its foreground above its background.
  logo.font.assign(4096, 0);
  for (size_t i = 0; i < logo.font.size(); ++i) logo.font[i] = i % 16 < 8 ? 0xF0 : 0x00;
  for (int cell = 0; cell < 2000; ++cell) {
    logo.cells.push_back(static_cast<uint8_t>(cell % 7));
    logo.cells.push_back(static_cast<uint8_t>(cell * 37 % 256));
  }
  artfiles::SauceRecord sauce;
  sauce.dataType = 6;
  sauce.tInfo1 = 80;
  sauce.tInfo2 = 25;
  sauce.flags = 0x02;  // 8-dot letter spacing
  logo.sauce = sauce;
  artfiles::WriteXBin(folder + "/look.xb", logo);
  const std::string com = folder + "/LOOK.COM", rendered = folder + "/rendered.png";
  const auto made =
      testing_support::RunChild({GLOWBUG_MAKE_PATH, "--logo", folder + "/look.xb", "-o", com});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const auto render =
      testing_support::RunChild({GLOWBUG_RENDER_PATH, "--screen", "2000", "--aspect", "dots",
                                 "--logo", folder + "/look.xb", "-o", rendered});
  ASSERT_EQ(render.exitCode, 0) << render.err;

  dosbox::Session session;
  dosbox::Options options;
  options.batchLines = {"@echo off", "LOOK", "GBDUMP AFTER.BIN"};
  options.files = {com, GBDUMP_COM_PATH};
  options.actions = {dosbox::Action{"LOOK", 1100, ""}, dosbox::Action{"LOOK", KeyMs, "space"}};
  const dosbox::Result run = session.Run(options);
  ASSERT_TRUE(run.started) << run.log;
  ASSERT_FALSE(run.timedOut) << run.log;
  const dosbox::MachineDump after = dosbox::ParseDump(session.ReadFile("AFTER.BIN"));
  ASSERT_TRUE(after.valid) << "no dump after the run";
  const pc::Vga mode3;
  const std::array<uint8_t, 48> defaults = mode3.TextColours();
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), after.colours.begin()))
      << "the prompt's colours";
  EXPECT_EQ(after.attributeMode & 0x08, 0x08) << "the blink";
  EXPECT_EQ(after.clockingMode & 0x01, 0x00) << "9-dot cells";
  EXPECT_EQ(after.miscOutput & 0x0C, 0x04) << "the 28 MHz clock";
  EXPECT_EQ(after.pelPanning, 0x08);

  // The logo's rows, each dot as the nearest of the logo's colours: DOSBox's conversion of
  // the DAC's 6 bits is not the exact one.
  const render::Palette palette = render::PaletteFromDac(colours.data());
  const auto indices = [&palette](const std::filesystem::path& path, int& width) {
    png::RgbImage image;
    std::string error;
    EXPECT_TRUE(png::ReadPngRgb(path.string(), image, error)) << error;
    width = image.width;
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
      int best = 0, bestDistance = 1 << 30;
      for (int p = 0; p < 16; ++p) {
        const int r = image.rgb[i] - palette[static_cast<size_t>(p)].r;
        const int g = image.rgb[i + 1] - palette[static_cast<size_t>(p)].g;
        const int b = image.rgb[i + 2] - palette[static_cast<size_t>(p)].b;
        if (r * r + g * g + b * b < bestDistance) best = p, bestDistance = r * r + g * g + b * b;
      }
      out.push_back(static_cast<uint8_t>(best));
    }
    return out;
  };
  ASSERT_EQ(run.screenshots.size(), 1u);
  int ourWidth = 0, theirWidth = 0;
  const std::vector<uint8_t> ours = indices(rendered, ourWidth);
  const std::vector<uint8_t> theirs = indices(run.screenshots[0], theirWidth);
  EXPECT_EQ(ourWidth, 640);
  ASSERT_EQ(theirWidth, ourWidth) << "DOSBox's dots a line";
  ASSERT_EQ(theirs.size(), ours.size());
  const size_t logoDots = static_cast<size_t>(ourWidth) * 22 * 16;
  size_t differing = 0;
  for (size_t i = 0; i < logoDots; ++i) differing += ours[i] != theirs[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u) << "dots of the logo's rows differ; see " << run.screenshots[0];
  if (differing == 0) std::filesystem::remove_all(folder);
}

}  // namespace

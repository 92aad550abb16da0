// The picture outputs: sixel and kitty's bytes read back by independent readers and compared
// with the picture dot for dot, the layouts, the changed lines; and the choice of output from
// terminals' recorded answers.
#include "hosts/terminal/output/picture/picture_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/input/input_decoder.h"
#include "hosts/terminal/output/picture/graphics_detect.h"
#include "hosts/terminal/output/picture/kitty_output.h"
#include "hosts/terminal/output/picture/picture_layout.h"
#include "hosts/terminal/output/picture/picture_screen.h"
#include "hosts/terminal/output/picture/sixel_output.h"
#include "render/rasterizer.h"
#include "render/screen_snapshot.h"
#include "tests/terminal/picture_codecs.h"

namespace {

using namespace terminal;
using terminal_fixtures::DecodePng;
using terminal_fixtures::DecodeSixel;
using terminal_fixtures::KittyCommands;
using terminal_fixtures::SixelImage;

constexpr int W = Mode3PictureWidth, H = Mode3PictureHeight;

// A picture with text-like content in `colours` colours: runs of random length.
std::vector<uint8_t> Picture(uint32_t seed, int colours) {
  // A fixed seed gives the same picture on each run, and the standard fixes mt19937's numbers. The
  // remainders below are used as they are because the library's distributions may differ between
  // implementations.
  std::mt19937 rng(seed);
  std::vector<uint8_t> p(W * H);
  for (size_t i = 0; i < p.size();) {
    // Spreads the colours over the 16 palette entries: 4 colours become 0, 4, 8 and 12, so an
    // encoder that mixes up its own numbering with the palette's is found out.
    const uint8_t c = static_cast<uint8_t>(rng() % colours * (16 / colours));
    // Runs of 1 to 9 dots that may cross the end of a line; the second condition cuts the last one
    // at the picture's end.
    for (size_t n = 1 + rng() % 9; n > 0 && i < p.size(); --n) p[i++] = c;
  }
  return p;
}

const render::Palette& Vga() {
  return render::DefaultPalette();
}

// --- sixel ---

TEST(SixelPercent, ComesBackAsTheDacValueOrOneStepFromIt) {
  struct Case {
    uint8_t value;
    int percent;
  };
  // 85 is 33.3 percent and 170 is 66.7, so these two show rounding to the nearest percent, not
  // down.
  const Case cases[] = {{0, 0}, {255, 100}, {85, 33}, {170, 67}};
  for (const Case& c : cases) EXPECT_EQ(SixelPercent(c.value), c.percent) << int(c.value);
  for (int v = 0; v < 256; ++v) {
    // The same rounding as in DecodeSixel. 101 percentages cannot tell 256 values apart, so one
    // step is allowed: 85 goes to 33 and comes back as 84.
    const int back = (SixelPercent(static_cast<uint8_t>(v)) * 255 + 50) / 100;
    EXPECT_LE(std::abs(back - v), 1) << v;
  }
}

struct SixelCase {
  const char* name;
  // top and bottom are lines of the scaled picture, bottom not included; at scale 2 they run to
  // 800.
  int scale, top, bottom, colours;
};

class Sixel : public testing::TestWithParam<SixelCase> {};

TEST_P(Sixel, ReadsBackAsThePictureAtItsScale) {
  const SixelCase& c = GetParam();
  const std::vector<uint8_t> picture = Picture(7, c.colours);
  std::string out;
  EncodeSixel(picture.data(), W, c.scale, c.top, c.bottom, Vga(), out);
  SixelImage image;
  ASSERT_TRUE(DecodeSixel(out, image));
  EXPECT_EQ(image.width, W * c.scale);
  EXPECT_EQ(image.height, c.bottom - c.top);
  EXPECT_EQ(image.aspectNumerator, 1);
  EXPECT_EQ(image.aspectDenominator, 1);
  EXPECT_EQ(image.backgroundMode, 1);
  int wrong = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int want = picture[static_cast<size_t>((c.top + y) / c.scale) * W + x / c.scale];
      wrong += image.dots[static_cast<size_t>(y) * image.width + x] != want;
    }
  EXPECT_EQ(wrong, 0);
  // Registers for the colours used and only those, in percentages of the DAC's values.
  EXPECT_EQ(static_cast<int>(image.registers.size()), c.colours);
  for (const auto& [index, rgb] : image.registers) {
    const render::Rgb want = Vga()[index];
    EXPECT_LE(std::abs(rgb.r - want.r), 1);
    EXPECT_LE(std::abs(rgb.g - want.g), 1);
    EXPECT_LE(std::abs(rgb.b - want.b), 1);
  }
}

// The strips are chosen against the six-line bands: 17 to 30 is 13 lines, two bands and one line
// over. The names hold nothing but letters, digits and underscores, as GoogleTest requires of a
// generated test name.
INSTANTIATE_TEST_SUITE_P(Table, Sixel,
                         testing::Values(SixelCase{"whole", 1, 0, 400, 16},
                                         SixelCase{"band_rows_from_a_cell_row", 1, 340, 400, 4},
                                         SixelCase{"not_a_multiple_of_six", 1, 17, 30, 2},
                                         SixelCase{"double", 2, 0, 800, 16},
                                         SixelCase{"double_strip_mid_dot", 2, 33, 101, 8}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SixelOutputTest, StripsStartAtTheCellRowOfTheirFirstLine) {
  PictureLayout layout;
  // With cells of 6x13 the picture takes 120 columns and 31 rows (400 / 13 = 30.8), so its last
  // cell row is not full.
  ASSERT_TRUE(SixelLayout(CellGrid{130, 36, 6, 13}, layout));
  SixelOutput sixel;
  std::vector<uint8_t> picture = Picture(3, 16);
  std::string out;
  sixel.Show(layout, picture.data(), Vga(), out);
  // With mode 80 reset, a sixel image starts at the cursor, which the cursor moves before the
  // strips rely on; set, it would start in the screen's corner.
  EXPECT_NE(out.find("\x1b[?80l"), std::string::npos);
  out.clear();
  // Line 352 lies in the terminal's 28th cell row of the picture (352 / 13 = 27.07).
  sixel.Update(picture.data(), 352, 48, out);
  // The layout counts cells from 0 and the terminal from 1, hence both additions. The 27 are the
  // whole cell rows above the strip.
  const std::string move =
      "\x1b[" + std::to_string(layout.row + 27 + 1) + ";" + std::to_string(layout.column + 1) + "H";
  // rfind with position 0 asks whether the output begins with the move; a move after the image
  // would come too late.
  EXPECT_EQ(out.rfind(move, 0), 0u) << out.substr(0, 20);
  SixelImage image;
  ASSERT_TRUE(DecodeSixel(out, image));
  EXPECT_EQ(image.height, 400 - 27 * 13);
  out.clear();
  sixel.Remove(out);
  // The picture's cells erased, row by row.
  EXPECT_NE(out.find("\x1b[" + std::to_string(layout.columns) + "X"), std::string::npos);
  EXPECT_FALSE(sixel.Showing());
}

// --- kitty ---

TEST(PalettePng, DecodesToThePictureAtEveryBitDepth) {
  // 1 and 2 colours fit in one bit a dot, 4 in two and 16 in four, so these counts reach each
  // depth the last check names.
  for (const int colours : {1, 2, 4, 16}) {
    const std::vector<uint8_t> picture = Picture(11, colours);
    const std::vector<uint8_t> png = PalettePng(picture.data() + 5 * W, 717, 41, W, Vga());
    int width = 0, height = 0;
    std::vector<render::Rgb> dots;
    ASSERT_TRUE(DecodePng(png, width, height, dots)) << colours;
    // ASSERT, not EXPECT: the loops below index dots by these sizes.
    ASSERT_EQ(width, 717);
    ASSERT_EQ(height, 41);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong += !(dots[y * width + x] == Vga()[picture[(5 + y) * W + x]]);
    EXPECT_EQ(wrong, 0) << colours << " colours";
    // Byte 24 is the bit depth: 8 bytes of signature, 8 of chunk length and type, then 4 each of
    // width and height come before it. The 4 colours are 0, 4, 8 and 12, so two bits are enough
    // only when the encoder renumbers them.
    EXPECT_EQ(png[24], colours <= 2 ? 1 : colours <= 4 ? 2 : 4) << "bit depth";
  }
}

TEST(KittyOutputTest, ShowsOneImageEditsItInPlaceAndFreesIt) {
  PictureLayout layout;
  ASSERT_TRUE(KittyLayout(CellGrid{125, 41, 8, 17}, layout));
  KittyOutput kitty;
  const std::vector<uint8_t> picture = Picture(5, 16);
  std::string out;
  kitty.Show(layout, picture.data(), Vga(), out);
  auto commands = KittyCommands(out);
  ASSERT_EQ(commands.size(), 2u);
  auto& show = commands[0];
  const std::string id = show.keys["i"];
  // Then the scratch frame the band's moves go through: a new frame, never shown.
  EXPECT_EQ(commands[1].keys["a"], "f");
  EXPECT_EQ(commands[1].keys.count("r"), 0u);
  EXPECT_EQ(commands[1].keys["z"], "-1");
  EXPECT_EQ(commands[1].keys["i"], id);
  EXPECT_TRUE(show.chunksWellFormed);
  EXPECT_GT(show.chunks, 1) << "a random picture needs more than one chunk";
  EXPECT_EQ(show.keys["a"], "T");
  EXPECT_EQ(show.keys["q"], "2");
  EXPECT_EQ(show.keys["C"], "1");
  EXPECT_EQ(show.keys["c"], std::to_string(layout.columns));
  EXPECT_EQ(show.keys["r"], std::to_string(layout.rows));
  int width = 0, height = 0;
  std::vector<render::Rgb> dots;
  ASSERT_TRUE(DecodePng(show.payload, width, height, dots));
  EXPECT_EQ(width, W);
  EXPECT_EQ(height, H);
  EXPECT_EQ(out.rfind("\x1b[" + std::to_string(layout.row + 1) + ";" +
                          std::to_string(layout.column + 1) + "H",
                      0),
            0u);

  out.clear();
  kitty.Update(picture.data(), 352, 48, out);
  commands = KittyCommands(out);
  ASSERT_EQ(commands.size(), 1u);
  auto& edit = commands[0];
  EXPECT_EQ(edit.keys["a"], "f");
  EXPECT_EQ(edit.keys["r"], "1");
  EXPECT_EQ(edit.keys["i"], id);
  EXPECT_EQ(edit.keys["y"], "352");
  EXPECT_EQ(edit.keys["s"], "720");
  EXPECT_EQ(edit.keys["v"], "48");
  ASSERT_TRUE(DecodePng(edit.payload, width, height, dots));
  EXPECT_EQ(height, 48);
  int wrong = 0;
  for (int k = 0; k < W * 48; ++k) wrong += !(dots[k] == Vga()[picture[352 * W + k]]);
  EXPECT_EQ(wrong, 0);

  out.clear();
  kitty.Remove(out);
  commands = KittyCommands(out);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys["a"], "d");
  EXPECT_EQ(commands[0].keys["d"], "I");  // the image's data freed too
  EXPECT_EQ(commands[0].keys["i"], id);
  out.clear();
  kitty.Remove(out);
  EXPECT_TRUE(out.empty());
}

// --- shared pieces ---

TEST(CompareLinesTest, FirstAndLastDifferentLine) {
  std::vector<uint8_t> a(W * H, 0), b = a;
  EXPECT_EQ(CompareLines(a.data(), b.data()).count, 0);
  // The last dot of one line and the first of another: a comparison that stops short at either end
  // of a line would miss one of them.
  b[W * 352 + 719] = 1;
  b[W * 399] = 3;
  const ChangedLines c = CompareLines(a.data(), b.data());
  EXPECT_EQ(c.first, 352);
  // 399 - 352 + 1 = 48. The equal lines in between are counted, as the result is one range.
  EXPECT_EQ(c.count, 48);
}

struct LayoutCase {
  const char* name;
  CellGrid grid;
  bool kittyFits;
  // width and height are those of the whole cells taken, so they can exceed the scaled picture: 32
  // rows of 17 are 544 lines for 540. The scale is not compared for kitty.
  PictureLayout kitty;  // column, row, columns, rows, width, height
  bool sixelFits;
  PictureLayout sixel;
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

// Runs both layouts on one grid. Where a layout must refuse, its result is not looked at.
TEST_P(Layouts, CentredInWholeCells) {
  const LayoutCase& c = GetParam();
  PictureLayout l;
  ASSERT_EQ(KittyLayout(c.grid, l), c.kittyFits);
  if (c.kittyFits) {
    // Tied into tuples so that one comparison covers all the fields.
    EXPECT_EQ(std::tie(l.column, l.row, l.columns, l.rows, l.width, l.height),
              std::tie(c.kitty.column, c.kitty.row, c.kitty.columns, c.kitty.rows, c.kitty.width,
                       c.kitty.height));
  }
  ASSERT_EQ(SixelLayout(c.grid, l), c.sixelFits);
  if (c.sixelFits) {
    EXPECT_EQ(std::tie(l.column, l.row, l.columns, l.rows, l.width, l.height, l.scale),
              std::tie(c.sixel.column, c.sixel.row, c.sixel.columns, c.sixel.rows, c.sixel.width,
                       c.sixel.height, c.sixel.scale));
    // Never on the bottom row, where drawing would scroll.
    EXPECT_LE(l.row + l.rows, c.grid.rows - 1);
  }
}

// Kitty's picture is laid out at 4:3, sixel's dot for dot. In the first row 125 - 90 leaves 35
// columns, so 17 on the left, and 41 - 32 leaves 9 rows, so 4 above; sixel needs 400 / 17 = 23.5,
// thus 24 rows, with 8 above. In sixel_bottom_row 25 rows of 16 are exactly 400 lines, which
// leaves no free row, while kitty takes 400 * 4 / 3 = 533 dots, 67 columns. In past_32_bits even a
// width in dots, 65535 * 65535, is beyond a signed 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Table, Layouts,
    testing::Values(
        // 1000x697: 720x540 once; 540 / 17 = 31.8 rows, rounded to 32.
        LayoutCase{"kitty_window",
                   {125, 41, 8, 17},
                   true,
                   {17, 4, 90, 32, 720, 544},
                   true,
                   {17, 8, 90, 24, 720, 400, 1}},
        // 1600x1200 with 10x20 cells: 720x540 twice (1440x1080), and sixel twice too.
        LayoutCase{"twice",
                   {160, 60, 10, 20},
                   true,
                   {8, 3, 144, 54, 1440, 1080},
                   true,
                   {8, 10, 144, 40, 1440, 800, 2}},
        // 2000x1300 at 10x20: sixel twice needs 800 lines above the bottom row: 64 rows.
        LayoutCase{"sixel_twice",
                   {200, 65, 10, 20},
                   true,
                   {28, 5, 144, 54, 1440, 1080},
                   true,
                   {28, 12, 144, 40, 1440, 800, 2}},
        // 80x24 of 8x16: 640x384, smaller than the picture: kitty scales it down to 512x384,
        // sixel cannot.
        LayoutCase{"small", {80, 24, 8, 16}, true, {8, 0, 64, 24, 512, 384}, false, {}},
        // The picture's 400 lines need the row below them free.
        LayoutCase{"sixel_bottom_row", {90, 25, 8, 16}, true, {11, 0, 67, 25, 536, 400}, false, {}},
        LayoutCase{"unknown_cells", {80, 25, 0, 0}, false, {}, false, {}},
        // Sizes no screen has: nothing is laid out at them, however much would "fit".
        LayoutCase{"cells_beyond_a_screen", {80, 25, 65535, 65535}, false, {}, false, {}},
        LayoutCase{"grid_beyond_a_screen", {3000, 1000, 8, 17}, false, {}, false, {}},
        LayoutCase{"past_32_bits", {65535, 65535, 65535, 65535}, false, {}, false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- the choice from recorded answers ---

struct Terminal {
  const char* name;
  std::string answers;  // as the terminal sent them to the questions at start
  // The window's size in pixels as the kernel gives it; 0 where it gives none, and the cell size
  // has to come from the answers.
  int ioctlWidth, ioctlHeight;
  int columns, rows;
  GraphicsMode chosen;
  PictureLayout layout;
};

// Kept apart from the rows because two terminals below send it; joined through std::string, as two
// character arrays cannot be added.
const char KittyQueryOk[] = "\x1b_Gi=31;OK\x1b\\";

class Answers : public testing::TestWithParam<Terminal> {};

// Takes recorded bytes the whole way: through the decoder into replies, from there into facts, and
// from the facts to the choice and its layout.
TEST_P(Answers, GiveTheOutputAndItsPlace) {
  const Terminal& t = GetParam();
  InputDecoder decoder;
  std::vector<Keystroke> keys;
  decoder.Feed(reinterpret_cast<const uint8_t*>(t.answers.data()), t.answers.size(), keys);
  // Answers and keystrokes share one input, so an answer not recognised would be typed into the
  // program.
  EXPECT_TRUE(keys.empty()) << "an answer taken as a key";
  const TerminalReplies& r = decoder.replies();
  GraphicsFacts f;
  f.columns = t.columns;
  f.rows = t.rows;
  f.ioctlWidth = t.ioctlWidth;
  f.ioctlHeight = t.ioctlHeight;
  TakeAnswers(r, f);
  const GraphicsChoice c = ChooseGraphics(GraphicsMode::Auto, f);
  // The reason is printed on failure, as it tells which fact turned the choice.
  EXPECT_EQ(c.output, t.chosen) << c.reason;
  if (t.chosen != GraphicsMode::Text) {
    const PictureLayout& l = c.layout;
    // Width and height are left out: the rows below carry zeros there.
    EXPECT_EQ(
        std::tie(l.column, l.row, l.columns, l.rows, l.scale),
        std::tie(t.layout.column, t.layout.row, t.layout.columns, t.layout.rows, t.layout.scale));
  }
  EXPECT_FALSE(DescribeGraphics(GraphicsMode::Auto, f, c).empty());
}

// A 4 among the device attributes announces sixel; the plain xterm row lacks it and gets text.
// Cell sizes come out alike by either way: 784 / 130 and 472 / 36 give 6x13 from the kernel's
// pixels, and 780 / 130 and 468 / 36 give the same from the sixel area. The da1_only row announces
// sixel but tells no size, and without one no picture can be placed.
INSTANTIATE_TEST_SUITE_P(
    Table, Answers,
    testing::Values(
        // kitty 0.26 under Xvfb: the query's OK before everything else, window operations on.
        Terminal{"kitty",
                 std::string("\x1b[?2026;2$y\x1b[?0u") + KittyQueryOk +
                     "\x1b[4;697;1000t\x1b[6;17;8t\x1b[?62;c",
                 1000,
                 697,
                 125,
                 41,
                 GraphicsMode::Kitty,
                 {17, 4, 90, 32, 0, 0, 1}},
        // xterm -ti vt340: window operations off, XTSMGRAPHICS on, sixel in DA1.
        Terminal{"xterm_vt340",
                 "\x1b[?2;0;780;468S\x1b[?63;1;2;4;6;9;15;16;22;28c",
                 784,
                 472,
                 130,
                 36,
                 GraphicsMode::Sixel,
                 {5, 2, 120, 31, 0, 0, 1}},
        // The same xterm without the kernel's pixel sizes: the sixel area tells the cells.
        Terminal{"xterm_vt340_no_ioctl",
                 "\x1b[?2;0;780;468S\x1b[?63;1;2;4;6;9;15;16;22;28c",
                 0,
                 0,
                 130,
                 36,
                 GraphicsMode::Sixel,
                 {5, 2, 120, 31, 0, 0, 1}},
        Terminal{"xterm",
                 "\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
                 784,
                 472,
                 130,
                 36,
                 GraphicsMode::Text,
                 {}},
        // A sixel terminal that says nothing of its pixels.
        Terminal{"da1_only", "\x1b[?62;4c", 0, 0, 80, 25, GraphicsMode::Text, {}},
        // A cell no screen has: the sixel picture at its scale would be millions of dots wide.
        Terminal{
            "absurd_cells", "\x1b[6;65535;65535t\x1b[?63;4c", 0, 0, 80, 25, GraphicsMode::Text, {}},
        Terminal{"absurd_window",
                 std::string(KittyQueryOk) + "\x1b[4;65535;65535t\x1b[?62;c",
                 0,
                 0,
                 2,
                 2,
                 GraphicsMode::Text,
                 {}},
        Terminal{"none", "", 0, 0, 80, 25, GraphicsMode::Text, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GraphicsChoiceTest, AskedOutputsAndMultiplexers) {
  GraphicsFacts f;
  f.columns = 125;
  f.rows = 41;
  f.answered = true;
  f.kittyGraphics = true;
  f.cellWidth = 8;
  f.cellHeight = 17;
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Text, f).output, GraphicsMode::Text);
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Sixel, f).output, GraphicsMode::Sixel);
  f.multiplexer = "tmux";
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Auto, f).output, GraphicsMode::Text);
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Kitty, f).output, GraphicsMode::Kitty);
  // NO_COLOR: no pictures unless asked for by name.
  f.multiplexer.clear();
  f.noColour = true;
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Auto, f).output, GraphicsMode::Text);
  EXPECT_EQ(ChooseGraphics(GraphicsMode::Kitty, f).output, GraphicsMode::Kitty);
  f.cellWidth = f.cellHeight = 0;
  const GraphicsChoice c = ChooseGraphics(GraphicsMode::Kitty, f);
  EXPECT_EQ(c.output, GraphicsMode::Text);
  EXPECT_NE(c.reason.find("pixels"), std::string::npos);

  GraphicsMode m = GraphicsMode::Text;
  EXPECT_TRUE(GraphicsModeFromName("sixel", m));
  EXPECT_EQ(m, GraphicsMode::Sixel);
  EXPECT_FALSE(GraphicsModeFromName("Sixel", m));
  EXPECT_EQ(GraphicsModeList(), "auto|console|kitty|sixel|text|cterm");
}

TEST(GraphicsAnswersTest, KeysAroundAnswersAndLongStringsPassThrough) {
  InputDecoder decoder;
  std::vector<Keystroke> keys;
  // A key, an error answer longer than the decoder holds, in two reads, then a key.
  const std::string first = "a\x1b_Gi=31;ENOTSUPPORTED:" + std::string(80, 'x');
  const std::string second = std::string(20, 'y') + "\x1b\\b";
  decoder.Feed(reinterpret_cast<const uint8_t*>(first.data()), first.size(), keys);
  decoder.Feed(reinterpret_cast<const uint8_t*>(second.data()), second.size(), keys);
  // Exactly two: neither the 80 x's nor the 20 y's of the long answer were typed, and the b after
  // its end was not swallowed with it.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, 0x1E);
  EXPECT_EQ(keys[1].code, 0x30);
  // An answer with the right id is not enough; its text has to be OK.
  EXPECT_FALSE(decoder.replies().graphics.ok);
}

}  // namespace

// --- the picture of the machine's screen, kept up to date ---

// What a kitty terminal holds after the commands: the image's frames (the first is shown), the
// strips written into them, the rectangles composed from one onto another (r from, c to; X, Y
// where taken, x, y where put), refused as kitty refuses them.
struct KittyScreen {
  std::vector<std::vector<render::Rgb>> frames;
  static int Key(terminal_fixtures::KittyCommand& c, const char* key) {
    return c.keys.count(key) != 0 ? std::stoi(c.keys[key]) : 0;
  }
  void Apply(const std::string& bytes) {
    for (auto& c : KittyCommands(bytes)) {
      const std::string action = c.keys["a"];
      if (action == "T" || action == "f") {
        int width = 0, height = 0;
        std::vector<render::Rgb> strip;
        if (c.keys["f"] == "24") {
          width = Key(c, "s");
          height = Key(c, "v");
          ASSERT_EQ(c.payload.size(), static_cast<size_t>(width * height * 3));
          for (size_t k = 0; k < c.payload.size(); k += 3)
            strip.push_back({c.payload[k], c.payload[k + 1], c.payload[k + 2]});
        } else {
          ASSERT_TRUE(DecodePng(c.payload, width, height, strip));
        }
        if (action == "T") frames.clear();
        const int r = action == "f" ? Key(c, "r") : 0;  // a=T's r is the placement's rows
        if (r == 0) frames.emplace_back(W * H, render::Rgb{9, 9, 9});
        ASSERT_LE(r, static_cast<int>(frames.size()));
        auto& frame = frames[r == 0 ? frames.size() - 1 : static_cast<size_t>(r - 1)];
        const int x = Key(c, "x"), y = Key(c, "y");
        ASSERT_LE(x + width, W);
        ASSERT_LE(y + height, H);
        for (int line = 0; line < height; ++line)
          std::copy_n(strip.begin() + line * width, width, frame.begin() + (y + line) * W + x);
      } else if (action == "c") {
        const int from = Key(c, "r"), to = Key(c, "c");
        ASSERT_TRUE(from >= 1 && from <= static_cast<int>(frames.size()));
        ASSERT_TRUE(to >= 1 && to <= static_cast<int>(frames.size()));
        const int w = Key(c, "w"), h = Key(c, "h");
        const int sx = Key(c, "X"), sy = Key(c, "Y"), dx = Key(c, "x"), dy = Key(c, "y");
        ASSERT_TRUE(w > 0 && h > 0 && sx + w <= W && dx + w <= W && sy + h <= H && dy + h <= H);
        if (from == to) {
          const bool apart = sx + w <= dx || dx + w <= sx || sy + h <= dy || dy + h <= sy;
          ASSERT_TRUE(apart) << "a frame composed onto itself where the rectangles overlap";
        }
        const std::vector<render::Rgb> source = frames[static_cast<size_t>(from - 1)];
        auto& target = frames[static_cast<size_t>(to - 1)];
        for (int line = 0; line < h; ++line)
          std::copy_n(source.begin() + (sy + line) * W + sx, w,
                      target.begin() + (dy + line) * W + dx);
      }
    }
  }
};

TEST(PictureScreenTest, TheTerminalsPictureFollowsEveryKindOfChange) {
  render::ScreenSnapshot screen;
  std::mt19937 rng(1);
  auto& cells = screen.cells;
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<uint8_t>(rng());
    cells[i + 1] = static_cast<uint8_t>(rng() & 0x7F);
  }
  for (uint8_t& g : screen.glyphs) g = static_cast<uint8_t>(rng());
  screen.cursor.hidden = true;
  render::Phases phases;

  PictureLayout layout;
  ASSERT_TRUE(KittyLayout(CellGrid{125, 41, 8, 17}, layout));
  PictureScreen picture;
  picture.Begin(GraphicsMode::Kitty, layout);
  KittyScreen terminal;
  std::vector<uint8_t> want(W * H);
  auto check = [&](const char* what, bool expectBytes) {
    std::string out;
    picture.Present(screen, phases, out);
    EXPECT_EQ(!out.empty(), expectBytes) << what;
    terminal.Apply(out);
    render::Rasterize(screen.Text(phases), want.data(), W);
    int wrong = 0;
    for (int k = 0; k < W * H; ++k) wrong += !(terminal.frames.at(0)[k] == screen.palette[want[k]]);
    EXPECT_EQ(wrong, 0) << what;
    return out;
  };
  check("the first picture", true);
  check("nothing changed", false);
  cells[22 * 160 + 10] ^= 0x55;
  check("a character of the band's first row", true);
  // The band's rows a cell to the left and a new cell at their end: moved in the terminal.
  auto moveBand = [&](char entering) {
    for (int row = 22; row < 25; ++row) {
      std::memmove(&cells[row * 160], &cells[row * 160 + 2], 158);
      cells[row * 160 + 158] = static_cast<uint8_t>(entering + row);
    }
  };
  moveBand('A');
  EXPECT_NE(check("the band moved a cell", true).find("a=c"), std::string::npos);
  // Twice, so that the scratch frame's leftovers from the first move cannot pass for the
  // picture.
  moveBand('a');
  EXPECT_NE(check("the band moved again", true).find("a=c"), std::string::npos);
  cells[3 * 160 + 1] = 0x1F;
  check("an attribute", true);
  screen.glyphs[pc::Vga::GlyphSlot * cells[0] + 3] ^= 0xFF;
  check("a glyph of the character set", true);
  // Blinking, in the phase that shows the character: the same dots, nothing to send.
  cells[24 * 160 + 1] |= 0x80;
  check("a blinking cell", false);
  phases.text = false;
  check("the blink turn", true);
  screen.cursor.hidden = false;
  screen.cursor.row = 12;
  check("the cursor shown", true);
  screen.cursor.row = 13;
  check("the cursor moved", true);
  // The band moving with the cursor on one of its rows, and across a blink turn with a
  // blinking cell in it: what moved with the dots is drawn where it now is.
  screen.cursor.row = 23;
  check("the cursor on the band", true);
  moveBand('0');
  check("the band moved under the cursor", true);
  screen.cursor.hidden = true;
  cells[23 * 160 + 41] |= 0x80;
  check("a blinking cell in the band", true);
  phases.text = true;
  moveBand('5');
  check("the band moved across a blink turn", true);
  // The VGA's look: the show's own colours, and iCE colours' bright backgrounds.
  screen.palette[1] = render::Rgb{0x10, 0x20, 0x30};
  check("the show's colours", true);
  check("nothing changed in them", false);
  screen.blink = false;
  check("the blink off", true);
}

// In 8-dot cells kitty and sixel get the VGA's 640 dots a line (kitty placed over the same
// cells, sixel centred in them at the same scale), and 720 again when the cells have 9 dots.
class EightDotCells : public testing::TestWithParam<GraphicsMode> {};

TEST_P(EightDotCells, ThePictureIsTheVgasWidth) {
  render::ScreenSnapshot screen;
  for (size_t i = 0; i < screen.cells.size(); i += 2) {
    screen.cells[i] = static_cast<uint8_t>(0xB0 + i % 3);
    screen.cells[i + 1] = static_cast<uint8_t>(i % 256);
  }
  for (size_t i = 0; i < screen.glyphs.size(); ++i) screen.glyphs[i] = static_cast<uint8_t>(i * 7);
  screen.cursor.hidden = true;
  // The show's own colours and iCE colours (bright backgrounds, no blink), which the picture
  // must carry.
  screen.blink = false;
  screen.palette[1] = render::Rgb{0x10, 0x80, 0x30};
  screen.palette[14] = render::Rgb{0xF0, 0x20, 0x90};
  const bool kitty = GetParam() == GraphicsMode::Kitty;
  PictureLayout layout;
  const CellGrid grid{160, 50, 8, 17};  // sixel at twice the VGA's dots
  ASSERT_TRUE(kitty ? KittyLayout(grid, layout) : SixelLayout(grid, layout));
  PictureScreen picture;
  picture.Begin(GetParam(), layout);
  struct Step {
    int cellWidth;
    int pictures;
  } const steps[] = {{8, 1}, {8, 0}, {9, 1}, {8, 1}};
  for (const auto& [cellWidth, pictures] : steps) {
    SCOPED_TRACE(cellWidth);
    screen.cellWidth = cellWidth;
    std::string out;
    picture.Present(screen, render::Phases{}, out);
    const int width = 80 * cellWidth;
    std::vector<uint8_t> want(static_cast<size_t>(width) * H);
    render::Rasterize(screen.Text(render::Phases{}), want.data(), width);
    int shown = 0;
    if (kitty) {
      for (auto& c : KittyCommands(out)) {
        if (c.keys["a"] != "T") continue;
        ++shown;
        EXPECT_EQ(c.keys["c"], std::to_string(layout.columns));
        int w = 0, h = 0;
        std::vector<render::Rgb> dots;
        ASSERT_TRUE(DecodePng(c.payload, w, h, dots));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, H);
        int wrong = 0;
        for (size_t k = 0; k < want.size(); ++k) wrong += !(dots[k] == screen.palette[want[k]]);
        EXPECT_EQ(wrong, 0);
      }
    } else {
      SixelImage image;
      for (size_t at = out.find("\x1bP"); at != std::string::npos; at = out.find("\x1bP", at + 2)) {
        ++shown;
        ASSERT_TRUE(DecodeSixel(out, image, at));
        ASSERT_EQ(image.width, width * layout.scale);
        ASSERT_EQ(image.height, H * layout.scale);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
          for (int x = 0; x < image.width; ++x)
            wrong += image.dots[static_cast<size_t>(y) * image.width + x] !=
                     want[static_cast<size_t>(y / layout.scale) * width + x / layout.scale];
        EXPECT_EQ(wrong, 0);
        for (const auto& [index, rgb] : image.registers) {
          EXPECT_LE(std::abs(rgb.r - screen.palette[index].r), 1) << index;
          EXPECT_LE(std::abs(rgb.g - screen.palette[index].g), 1) << index;
          EXPECT_LE(std::abs(rgb.b - screen.palette[index].b), 1) << index;
        }
        // Centred in the cells the 720 dots take: the cursor goes to its top-left cell first.
        const int column =
            layout.column + (layout.width - width * layout.scale) / 2 / layout.cellWidth;
        EXPECT_NE(out.rfind("\x1b[" + std::to_string(layout.row + 1) + ";" +
                                std::to_string(column + 1) + "H\x1bP",
                            at),
                  std::string::npos);
      }
    }
    // A new width is a whole picture; the same one again sends nothing.
    EXPECT_EQ(shown, pictures);
    EXPECT_EQ(out.empty(), pictures == 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, EightDotCells,
                         testing::Values(GraphicsMode::Kitty, GraphicsMode::Sixel),
                         [](const auto& p) {
                           return std::string(p.param == GraphicsMode::Kitty ? "kitty" : "sixel");
                         });

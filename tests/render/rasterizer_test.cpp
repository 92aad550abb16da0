// The rules of mode 3's picture, one small screen per rule, probed at the dots that show it.
#include "render/rasterizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/render/render_fixtures.h"

namespace {

using render::Cursor;
using render::Phases;
using render::TextScreen;

// Glyphs that make the rules visible: codes around the line-graphics range are solid but
// for a dark eighth dot on row 3; 'A' lights only the leftmost dot; 01h only the eighth.
std::array<uint8_t, 4096> ProbeFont() {
  std::array<uint8_t, 4096> font{};
  // C0h and DFh are the ends of the line-graphics range, C5h lies inside it, and BFh and E0h are
  // its neighbours outside. DBh keeps all 16 rows solid. Codes not set here, 20h among them, stay
  // blank.
  for (int code : {0xBF, 0xC0, 0xC5, 0xDF, 0xE0, 0xDB}) {
    for (int y = 0; y < 16; ++y) font[code * 16 + y] = 0xFF;
    if (code != 0xDB) font[code * 16 + 3] = 0xFE;
  }
  for (int y = 0; y < 16; ++y) {
    font['A' * 16 + y] = 0x80;
    font[0x01 * 16 + y] = 0x01;
  }
  return font;
}

// One dot of the finished picture, counted from its top left corner over all cells, and the
// palette index it must have.
struct Probe {
  int x, y;
  uint8_t index;
};

// The order is that of text memory: the character code first, then its attribute.
struct Cell {
  uint8_t code, attr;
};

// The cases fill this by position, so the order of the fields matters, and a case that changes a
// late field must spell out those before it. The default cursor is hidden, which keeps it out of
// the cases about glyphs and blink.
struct Case {
  const char* name;
  std::vector<Cell> cells;  // row 0 from column 0; the rest of the 4 x 2 screen is (20h, 07h)
  std::vector<Probe> probes;
  int cellWidth = 9;
  Phases phases = {true, true};
  bool blink = true;
  bool lineGraphics = true;
  Cursor cursor = {0, 0, 0, 0, true};
};

// Both `start` and `end` are lines that the cursor covers. Unlike the default in Case, a cursor
// made here shows unless told otherwise.
Cursor CursorAt(int row, int column, int start, int end, bool hidden = false) {
  return Cursor{row, column, start, end, hidden};
}

// An attribute of 1Eh is colour 14 on 1, and an untouched cell is a blank in 7 on 0, so its dots
// read 0. With 9-dot cells column 1 covers x = 9 to 17, and 17 is its ninth dot; with 8-dot cells
// it covers 8 to 15. Text row 1 starts at y = 16. Attribute 9Eh has the background bits 1001b:
// with blink on the top bit is left out and gives 1, without blink it counts and gives 9.
const Case Cases[] = {
    // The ninth dot.
    {"ninth dot repeats the eighth for C0h",
     {{0xC0, 0x1E}},
     {{7, 0, 14}, {8, 0, 14}, {7, 3, 1}, {8, 3, 1}}},
    {"ninth dot repeats the eighth for DFh", {{0xDF, 0x1E}}, {{8, 0, 14}, {8, 3, 1}}},
    {"ninth dot repeats inside the range (C5h)", {{0xC5, 0x1E}}, {{8, 1, 14}}},
    {"ninth dot is background for BFh, below the range", {{0xBF, 0x1E}}, {{7, 0, 14}, {8, 0, 1}}},
    {"ninth dot is background for E0h, above the range", {{0xE0, 0x1E}}, {{7, 0, 14}, {8, 0, 1}}},
    {"ninth dot is background for a lit eighth dot outside the range",
     {{0x01, 0x1E}},
     {{7, 2, 14}, {8, 2, 1}}},
    {"ninth dot is background for C0h without line graphics",
     {{0xC0, 0x1E}},
     {{8, 0, 1}},
     9,
     {true, true},
     true,
     false},
    {"the next cell starts at dot 9 with 9-dot cells",
     {{0xBF, 0x1E}, {0x20, 0x42}},
     {{7, 0, 14}, {8, 0, 1}, {9, 0, 4}, {17, 0, 4}, {18, 0, 0}}},
    {"the next cell starts at dot 8 with 8-dot cells",
     {{0xDB, 0x1E}, {0x20, 0x42}},
     {{7, 0, 14}, {8, 0, 4}, {15, 0, 4}, {16, 0, 0}},
     8},
    {"8-dot cells have no ninth dot even for C0h",
     {{0xC0, 0x1E}, {0x20, 0x42}},
     {{7, 0, 14}, {8, 0, 4}},
     8},
    {"the high bit is the leftmost dot", {{'A', 0x1E}}, {{0, 5, 14}, {1, 5, 1}, {7, 5, 1}}},
    // Blink and the background's bit 7.
    {"with blink on, bit 7 does not brighten the background",
     {{0x20, 0x9E}},
     {{0, 0, 1}, {8, 0, 1}}},
    {"a blinking cell shows its glyph in the text phase", {{'A', 0x9E}}, {{0, 5, 14}, {1, 5, 1}}},
    {"a blinking cell shows only its background in the off phase",
     {{'A', 0x9E}, {0xC0, 0xCA}},
     {{0, 5, 1}, {1, 5, 1}, {9, 0, 4}, {17, 0, 4}},
     9,
     {false, true}},
    {"the off phase leaves steady cells alone", {{'A', 0x1E}}, {{0, 5, 14}}, 9, {false, true}},
    {"without blink, bit 7 selects a bright background",
     {{'A', 0x9E}},
     {{0, 5, 14}, {1, 5, 9}, {8, 5, 9}},
     9,
     {true, true},
     false},
    {"without blink, the off phase changes nothing",
     {{'A', 0xFE}},
     {{0, 5, 14}, {1, 5, 15}},
     9,
     {false, false},
     false},
    // The cursor.
    {"cursor on its lines over the first 8 dots",
     {},
     {{9, 13, 7}, {16, 14, 7}, {17, 13, 0}, {9, 12, 0}, {9, 15, 0}, {0, 13, 0}, {18, 13, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 13, 14)},
    {"cursor in the cell's foreground colour",
     {{0x20, 0x07}, {0x20, 0x1C}},
     {{9, 13, 12}, {8, 13, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 13, 14)},
    {"cursor over a glyph covers its dots",
     {{'A', 0x4E}},
     {{0, 2, 14}, {1, 2, 14}, {7, 2, 14}, {8, 2, 4}, {1, 3, 4}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 0, 0, 2)},
    {"cursor over 8 dots with 8-dot cells",
     {},
     {{8, 13, 7}, {15, 13, 7}, {16, 13, 0}, {7, 13, 0}},
     8,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 13, 14)},
    {"a hidden cursor draws nothing",
     {},
     {{9, 13, 0}, {9, 14, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 13, 14, true)},
    {"a cursor whose start is past its end draws nothing",
     {},
     {{9, 13, 0}, {9, 14, 0}, {9, 0, 0}, {9, 15, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 14, 13)},
    {"a one-line cursor when start equals end",
     {},
     {{9, 5, 7}, {9, 4, 0}, {9, 6, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 5, 5)},
    {"a cursor's end past the cell stops at its last line",
     {},
     {{9, 13, 0}, {9, 14, 7}, {9, 15, 7}, {9, 16, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 14, 31)},
    {"a cursor starting past the cell draws nothing",
     {},
     {{9, 15, 0}, {9, 16, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(0, 1, 16, 20)},
    {"the cursor's off phase draws nothing",
     {},
     {{9, 13, 0}, {9, 14, 0}},
     9,
     {true, false},
     true,
     true,
     CursorAt(0, 1, 13, 14)},
    {"the cursor shows on a blinking cell in its off phase",
     {{0x20, 0x07}, {'A', 0x9E}},
     {{9, 0, 14}, {16, 0, 14}, {9, 1, 1}},
     9,
     {false, true},
     true,
     true,
     CursorAt(0, 1, 0, 0)},
    {"the cursor on the second row",
     {},
     {{0, 16 + 2, 7}, {0, 2, 0}},
     9,
     {true, true},
     true,
     true,
     CursorAt(1, 0, 2, 2)},
};

// Builds the 4 x 2 screen of one case and rasterizes it. The width goes back through `width`, 36
// or 32 dots by the cell width, because the caller needs it as the stride to find a probe.
std::vector<uint8_t> Draw(const Case& c, const std::array<uint8_t, 4096>& font, int& width) {
  std::vector<uint8_t> cells(4 * 2 * 2);
  for (int i = 0; i < 8; ++i) {
    cells[2 * i] = 0x20;
    cells[2 * i + 1] = 0x07;
  }
  // The case's cells go over the blanks from the top left. The screen has room for eight, and
  // nothing here checks a longer list.
  for (size_t i = 0; i < c.cells.size(); ++i) {
    cells[2 * i] = c.cells[i].code;
    cells[2 * i + 1] = c.cells[i].attr;
  }
  TextScreen screen;
  // The screen only points at `cells` and the font, so both must live until Rasterize returns. The
  // pixels are a buffer of their own and can be handed back.
  screen.cells = cells.data();
  screen.columns = 4;
  screen.rows = 2;
  screen.font = render::Glyphs{font.data(), 16};
  screen.cursor = c.cursor;
  screen.phases = c.phases;
  screen.cellWidth = c.cellWidth;
  screen.blink = c.blink;
  screen.lineGraphics = c.lineGraphics;
  width = render::ImageWidth(screen);
  // EEh is no colour index, so a probed dot that the rasterizer left unwritten fails instead of
  // passing as black.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * render::ImageHeight(screen), 0xEE);
  render::Rasterize(screen, pixels.data(), width);
  return pixels;
}

TEST(Rasterizer, DrawsEachRuleAsTheVgaDoes) {
  const auto font = ProbeFont();
  for (const Case& c : Cases) {
    int width = 0;
    const std::vector<uint8_t> pixels = Draw(c, font, width);
    for (const Probe& p : c.probes) {
      // The casts to int make a failure print numbers, not characters. EXPECT lets the other
      // probes and cases run on, and the case's name tells which rule broke.
      EXPECT_EQ(int{pixels[static_cast<size_t>(p.y) * width + p.x]}, int{p.index})
          << c.name << ": dot (" << p.x << ", " << p.y << ")";
    }
  }
}

// Leaves columns, rows, blink, phases and line graphics as TextScreen has them by default. The
// result points into `cells` and `font`, so the caller must keep both alive and not pass
// temporaries.
TextScreen ModeThree(const std::vector<uint8_t>& cells, const uint8_t* font, int stride,
                     int cellWidth) {
  TextScreen screen;
  screen.cells = cells.data();
  screen.font = render::Glyphs{font, stride};
  screen.cursor = Cursor{12, 40, 6, 9, false};
  screen.cellWidth = cellWidth;
  return screen;
}

TEST(Rasterizer, ModeThreeIs720Or640By400) {
  const auto font = render_test::PatternFont();
  const auto cells = render_test::PatternScreen();
  // The default 80 columns and 25 rows show here: 80 x 9 = 720, 80 x 8 = 640 and 25 x 16 = 400.
  EXPECT_EQ(render::ImageWidth(ModeThree(cells, font.data(), 16, 9)), 720);
  EXPECT_EQ(render::ImageWidth(ModeThree(cells, font.data(), 16, 8)), 640);
  EXPECT_EQ(render::ImageHeight(ModeThree(cells, font.data(), 16, 9)), 400);
}

// The VGA's plane 2 keeps each glyph in a 32-byte slot; the picture must not depend on it.
TEST(Rasterizer, ReadsGlyphsThroughTheirStride) {
  const auto font = render_test::PatternFont();
  // The upper 16 bytes of each slot keep 5Ah. Read with a stride of 16, code 1 would come from
  // byte 16, which is this filler, instead of byte 32.
  std::vector<uint8_t> plane2(256 * 32, 0x5A);
  for (int code = 0; code < 256; ++code) {
    std::copy_n(&font[code * 16], 16, &plane2[code * 32]);
  }
  const auto cells = render_test::PatternScreen();
  std::vector<uint8_t> packed(720 * 400), slotted(720 * 400);
  render::Rasterize(ModeThree(cells, font.data(), 16, 9), packed.data(), 720);
  render::Rasterize(ModeThree(cells, plane2.data(), 32, 9), slotted.data(), 720);
  EXPECT_EQ(packed, slotted);
}

// The band redraws rows 22-24 alone: those rows come out as in the whole picture, and no
// other dot is written, also not with a stride wider than the picture.
TEST(Rasterizer, RowRangeDrawsOnlyItsRows) {
  const auto font = render_test::PatternFont();
  const auto cells = render_test::PatternScreen();
  for (int cellWidth : {8, 9}) {
    const TextScreen screen = ModeThree(cells, font.data(), 16, cellWidth);
    const int width = render::ImageWidth(screen);
    // Thirteen spare bytes on each line show both a write past the picture's right edge and a line
    // start worked out from the width instead of the stride.
    const int stride = width + 13;
    std::vector<uint8_t> whole(static_cast<size_t>(stride) * 400, 0xEE);
    std::vector<uint8_t> band(whole.size(), 0xEE);
    render::Rasterize(screen, whole.data(), stride);
    render::RasterizeRows(screen, 22, 3, band.data(), stride);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < stride; ++x) {
        const size_t at = static_cast<size_t>(y) * stride + x;
        const bool inBand = y >= 22 * 16 && x < width;
        ASSERT_EQ(band[at], inBand ? whole[at] : 0xEE)
            << cellWidth << " dots, dot (" << x << ", " << y << ")";
        if (x >= width) {
          ASSERT_EQ(whole[at], 0xEE) << "stride padding at (" << x << ", " << y << ")";
        }
      }
    }
    // A range reaching past either edge is clipped, not an error.
    std::vector<uint8_t> clipped(whole.size(), 0xEE);
    render::RasterizeRows(screen, -3, 5, clipped.data(), stride);
    render::RasterizeRows(screen, 22, 10, clipped.data(), stride);
    for (int y = 0; y < 400; ++y) {
      const bool drawn = y < 2 * 16 || y >= 22 * 16;
      const size_t at = static_cast<size_t>(y) * stride;
      // The first dot of each line is enough here, as the loop above has gone over the full width.
      // Drawn dots are below 16, so they can't be mistaken for the EEh of the fill.
      ASSERT_EQ(clipped[at], drawn ? whole[at] : 0xEE) << "line " << y;
    }
  }
}

// Each dot computed on its own, straight from the rules, over a screen wider than any one
// run of cells the rasterizer handles at once (art files are up to 160 columns wide).
uint8_t DotByRule(const TextScreen& s, int x, int y) {
  // The order of the checks is part of the rules: the cursor wins over a blinking cell's off
  // phase, and that wins over the glyph. Glyphs are taken as 16 lines high and line graphics as
  // on.
  const int dots = s.cellWidth;
  const int column = x / dots, dot = x % dots, row = y / 16, line = y % 16;
  const uint8_t code = s.cells[(row * s.columns + column) * 2];
  const uint8_t attr = s.cells[(row * s.columns + column) * 2 + 1];
  // With blink on, bit 7 is the blink flag and is masked out of the background; without it the
  // background has all 16 colours.
  const uint8_t fg = attr & 15, bg = (attr >> 4) & (s.blink ? 7 : 15);
  const uint8_t bits = s.font.data[code * s.font.stride + line];
  // Both ends of the cursor count, so a start past the end matches no line. The ninth dot is left
  // to the rules below.
  if (s.phases.cursor && !s.cursor.hidden && s.cursor.row == row && s.cursor.column == column &&
      dot < 8 && line >= s.cursor.start && line <= s.cursor.end) {
    return fg;
  }
  if (s.blink && (attr & 0x80) && !s.phases.text) return bg;
  // This has to come before the shift: 80h moved right by 8 is 0, which would make the ninth dot
  // background for all codes.
  if (dot == 8) return (code >= 0xC0 && code <= 0xDF && (bits & 1)) ? fg : bg;
  return (bits & (0x80 >> dot)) ? fg : bg;
}

TEST(Rasterizer, WideScreenMatchesTheRulesDotForDot) {
  const auto font = render_test::PatternFont();
  std::vector<uint8_t> cells(160 * 30 * 2);
  uint32_t seed = 12345;
  for (uint8_t& b : cells) {
    // A small generator with a fixed seed, so the screen is the same on each run; the unsigned
    // product wraps as intended. The byte comes from bits 16 to 23 because the lowest bits of such
    // a generator repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  for (int cellWidth : {8, 9}) {
    // The cursor's phase stays on in both, so the second pass also covers blinking cells in their
    // off phase beside a cursor that shows.
    for (Phases phases : {Phases{true, true}, Phases{false, true}}) {
      TextScreen screen;
      screen.cells = cells.data();
      screen.columns = 160;
      screen.rows = 30;
      screen.font = render::Glyphs{font.data(), 16};
      // In the last row and far past column 80, so a cursor placed as if the screen were 80 wide
      // would show up as wrong dots.
      screen.cursor = Cursor{29, 150, 3, 12, false};
      screen.phases = phases;
      screen.cellWidth = cellWidth;
      const int width = render::ImageWidth(screen), height = render::ImageHeight(screen);
      std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
      render::Rasterize(screen, pixels.data(), width);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // Up to 1440 x 480 dots are compared, so the first wrong one ends the test.
          ASSERT_EQ(pixels[static_cast<size_t>(y) * width + x], DotByRule(screen, x, y))
              << cellWidth << " dots, text phase " << phases.text << ", dot (" << x << ", " << y
              << ")";
        }
      }
    }
  }
}

}  // namespace

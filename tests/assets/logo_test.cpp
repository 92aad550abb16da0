// The logo screen as the program embeds it, against the layout and the properties the rest
// of the program and the art's own scheme rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "common/artfiles/xbin.h"
#include "tests/assets/art_cells.h"

namespace {

using art_cells::Cell;
using art_cells::IsBlank;

Cell LogoAt(int row, int column) {
  return art_cells::At(LogoBlock, row, column);
}

struct Span {
  int first, last;
};
const Span Letters[] = {{18, 28}, {33, 42}, {47, 57}};
const Span LeftStroke{4, 8}, RightStroke{67, 71};

TEST(Logo, UsesOnlyTheFourGreysAndTheirAttributes) {
  const std::set<int> allowed = {0x0F, 0x07, 0x08, 0x78, 0x77, 0x7F};
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      EXPECT_TRUE(allowed.count(LogoAt(row, column).attr))
          << "row " << row << " column " << column << std::hex << " attribute "
          << int(LogoAt(row, column).attr);
}

TEST(Logo, DrawsWithBlocksShadesAndLettersOnly) {
  const std::set<int> drawing = {0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xF9, 0xFE};
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const Cell cell = LogoAt(row, column);
      const bool letter = (cell.ch >= 'A' && cell.ch <= 'Z') || (cell.ch >= 'a' && cell.ch <= 'z');
      EXPECT_TRUE(drawing.count(cell.ch) || letter)
          << "row " << row << " column " << column << std::hex << " code " << int(cell.ch);
      // A blank cell is a space in white on black, never 00h or FFh; the only other spaces
      // are the solid light-grey cells.
      if (cell.ch == 0x20) {
        EXPECT_TRUE(cell.attr == 0x0F || cell.attr == 0x77)
            << "row " << row << " column " << column;
      }
    }
  }
}

// What each row of the screen holds, and where.
TEST(Logo, RowsFollowTheLayout) {
  enum Kind { Blank, Spike, Drawing, Caption };
  const struct {
    int first, last;
    Kind kind;
  } layout[] = {
      {0, 0, Blank},     {1, 2, Spike},   {3, 16, Drawing}, {17, 17, Blank},
      {18, 18, Caption}, {19, 24, Blank},  // rows 22-24 are also the band's background
  };
  for (const auto& part : layout) {
    for (int row = part.first; row <= part.last; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      for (int column = 0; column < 80; ++column) {
        const Cell cell = LogoAt(row, column);
        switch (part.kind) {
          case Blank:
            EXPECT_EQ(cell, art_cells::Empty) << "column " << column;
            break;
          case Spike:
            if (column == 47) {
              EXPECT_EQ(cell, (Cell{static_cast<uint8_t>(row == 1 ? 0xDD : 0xDB), 0x08}));
            } else {
              EXPECT_TRUE(IsBlank(cell)) << "column " << column;
            }
            break;
          case Drawing: {
            bool inside = false;
            for (const Span& letter : Letters)
              inside = inside || (column >= letter.first && column <= letter.last);
            if (row >= 5 && row <= 9)
              inside = inside || (column >= LeftStroke.first && column <= LeftStroke.last) ||
                       (column >= RightStroke.first && column <= RightStroke.last);
            if (!inside) {
              EXPECT_TRUE(IsBlank(cell)) << "column " << column;
            }
            break;
          }
          case Caption:
            if (column >= 27 && column <= 51 && (column - 27) % 4 == 0) {
              EXPECT_EQ(cell, (Cell{static_cast<uint8_t>("GLOWBUG"[(column - 27) / 4]), 0x0F}));
            } else if (column >= 25 && column <= 53 && (column - 25) % 4 == 0) {
              const bool outer = column == 25 || column == 53;
              EXPECT_EQ(cell, (Cell{0xF9, static_cast<uint8_t>(outer ? 0x07 : 0x08)}))
                  << "column " << column;
            } else {
              EXPECT_TRUE(IsBlank(cell)) << "column " << column;
            }
            break;
        }
      }
    }
  }
}

TEST(Logo, SignatureIsTwoLowerCaseLettersInDarkGreyAgainstTheThirdLetter) {
  const Cell e = LogoAt(13, 55), j = LogoAt(13, 56);
  EXPECT_TRUE(e.ch >= 'a' && e.ch <= 'z');
  EXPECT_TRUE(j.ch >= 'a' && j.ch <= 'z');
  EXPECT_EQ(e.attr, 0x08);
  EXPECT_EQ(j.attr, 0x08);
  // Drawn cells of the third letter stand next to it.
  bool touching = false;
  for (int row = 12; row <= 14; ++row)
    for (int column = 54; column <= 57; ++column)
      if ((row != 13 || (column != 55 && column != 56)) && !IsBlank(LogoAt(row, column)))
        touching = true;
  EXPECT_TRUE(touching);
  // The only letters inside the drawing.
  for (int row = 3; row <= 16; ++row)
    for (int column = 0; column < 80; ++column) {
      const uint8_t ch = LogoAt(row, column).ch;
      if (row != 13 || (column != 55 && column != 56)) {
        EXPECT_FALSE((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            << "row " << row << " column " << column;
      }
    }
}

// Where a drawn cell stands in the shading from top to bottom: the dark band (dark grey
// half blocks and blocks, dark grey on light grey shades), the light-grey band, the
// white-on-light-grey shades, white. Within a band of shades, the order going down: dark
// shade above light shade on the dark band; light, medium, then dark shade below.
struct Tone {
  int band;
  int shade;  // -1 for blocks and half blocks, which fit anywhere in their band
};
Tone ToneOf(Cell cell) {
  switch (cell.attr) {
    case 0x08:
      return {0, -1};
    case 0x78:
      return {0, cell.ch == 0xB2 ? 0 : cell.ch == 0xB1 ? 1 : 2};
    case 0x07:
    case 0x77:
      return {1, -1};
    case 0x7F:
      return {2, cell.ch == 0xB0 ? 0 : cell.ch == 0xB1 ? 1 : 2};
    default:
      return {3, -1};
  }
}

struct Part {
  const char* name;
  Span columns;
  int firstRow, lastRow;
};
const Part Parts[] = {{"first letter", Letters[0], 3, 16},
                      {"second letter", Letters[1], 3, 16},
                      {"third letter", Letters[2], 3, 16},
                      {"left stroke", LeftStroke, 5, 9},
                      {"right stroke", RightStroke, 5, 9}};

bool IsArt(int row, int column) {
  const Cell cell = LogoAt(row, column);
  return !IsBlank(cell) && !(row == 13 && (column == 55 || column == 56));
}

TEST(Logo, EveryPartBrightensFromDarkTopsToWhitePoints) {
  for (const Part& part : Parts) {
    SCOPED_TRACE(part.name);
    int top = 99, bottom = -1;
    for (int column = part.columns.first; column <= part.columns.last; ++column) {
      // Down every column, through every run of drawn cells, it never gets darker.
      Tone previous{-1, -1};
      int lastShade = -1;
      for (int row = part.firstRow; row <= part.lastRow; ++row) {
        if (!IsArt(row, column)) {
          previous = {-1, -1};
          lastShade = -1;
          continue;
        }
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        const Tone tone = ToneOf(LogoAt(row, column));
        EXPECT_GE(tone.band, previous.band) << "row " << row << " column " << column;
        if (tone.band != previous.band) lastShade = -1;
        if (tone.shade >= 0) {
          EXPECT_GE(tone.shade, lastShade) << "row " << row << " column " << column;
          lastShade = tone.shade;
        }
        previous = tone;
      }
    }
    ASSERT_LE(top, bottom) << "nothing drawn";
    EXPECT_EQ(top, part.firstRow) << "the part begins on its first row";
    // The top is in the dark band; the lowest row is one white half-block point on black.
    int points = 0;
    for (int column = part.columns.first; column <= part.columns.last; ++column) {
      if (IsArt(top, column)) {
        EXPECT_EQ(ToneOf(LogoAt(top, column)).band, 0) << "top, column " << column;
      }
      if (IsArt(bottom, column)) {
        const Cell point = LogoAt(bottom, column);
        ++points;
        EXPECT_EQ(point.attr, 0x0F) << "column " << column;
        EXPECT_TRUE(point.ch == 0xDF || point.ch == 0xDC || point.ch == 0xDD || point.ch == 0xDE)
            << "column " << column;
      }
    }
    EXPECT_EQ(points, 1) << "row " << bottom;
  }
}

TEST(Logo, TheSlantingStrokesLeanOutwardsGoingDown) {
  for (const Part& part : {Parts[3], Parts[4]}) {
    SCOPED_TRACE(part.name);
    const bool left = part.columns.first < 40;
    double previous = left ? 99 : -1;
    for (int row = part.firstRow; row <= part.lastRow; ++row) {
      int sum = 0, count = 0;
      for (int column = part.columns.first; column <= part.columns.last; ++column)
        if (IsArt(row, column)) sum += column, ++count;
      ASSERT_GT(count, 0) << "row " << row;
      const double middle = static_cast<double>(sum) / count;
      if (left) {
        EXPECT_LT(middle, previous) << "row " << row;
      } else {
        EXPECT_GT(middle, previous) << "row " << row;
      }
      previous = middle;
    }
  }
}

TEST(Logo, TheRowsBelowTheScreenAreBlankAndTheFileStartsWithTheEmbeddedScreen) {
  const artfiles::XBinImage image = artfiles::ReadXBin(art_cells::AssetFile("LogoBlock.xb"));
  ASSERT_EQ(image.width, 80);
  ASSERT_EQ(image.height, 100);
  EXPECT_TRUE(std::equal(LogoBlock, LogoBlock + LogoBytes, image.cells.begin()));
  for (int row = 25; row < 100; ++row)
    for (int column = 0; column < 80; ++column)
      EXPECT_EQ(art_cells::At(image.cells.data(), row, column), art_cells::Empty)
          << "row " << row << " column " << column;
}

}  // namespace

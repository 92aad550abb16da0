// TitleFont's box-drawing lines: single lines on columns 3-4 with their horizontal strokes on
// row 8, double lines as one thick stroke (columns 2-5 up and down, rows 6-8 across).
#include <gtest/gtest.h>

#include <ostream>

#include "tests/fonts/font_files.h"

namespace {

using font_files::Font;
using font_files::Lit;
using font_files::LitColumns;
using font_files::LitRows;

// The values serve as indexes into kColumnsOf and kRowsOf, and their order lets std::max pick the
// heavier of two arms. Reordering them means reordering both tables and rechecking the middle
// test.
enum Line { kNone, kSingle, kDouble };

// Describes a glyph by the weight of the arm leaving the middle in each direction, kNone where
// there is none. The arms are listed up, down, left, right, and the cases below rely on that
// order.
struct BoxCase {
  int code;
  const char* name;
  Line up, down, left, right;
};

// GoogleTest prints a failing parameter through this operator, so a report shows the hex code and
// the drawn character. It has to stay in the namespace of BoxCase to be found.
std::ostream& operator<<(std::ostream& out, const BoxCase& box) {
  return out << std::hex << box.code << " " << box.name;
}

// Indexed by Line: the columns lit by a vertical arm of that weight, empty for kNone. kRowsOf
// gives the rows of a horizontal arm in the same way.
const std::set<int> kColumnsOf[] = {{}, {3, 4}, {2, 3, 4, 5}};
const std::set<int> kRowsOf[] = {{}, {8}, {6, 7, 8}};

// Holds one copy of the font for the whole suite, so the file is read once and not again for each
// glyph and test. The tests only read it, which keeps them independent of their order.
class TitleBoxDrawing : public testing::TestWithParam<BoxCase> {
 protected:
  static void SetUpTestSuite() { font_ = new Font(font_files::ReadAsset("TitleFont.f16")); }
  static void TearDownTestSuite() { delete font_; }
  static Font* font_;
};
Font* TitleBoxDrawing::font_ = nullptr;

// Away from the middle (rows 6-8, columns 2-5), where the arms meet, each arm is exactly its
// stroke: the rows above and below show only the vertical arms' columns, the columns to the
// left and right only the horizontal arms' rows.
TEST_P(TitleBoxDrawing, ArmsAreTheirStrokes) {
  // Checked in each test body, before Lit and the set functions index the font without a bounds
  // check.
  ASSERT_EQ(font_->size(), 4096u);
  const BoxCase& box = GetParam();
  // Rows 0-5 belong to the up arm and rows 9-15 to the down arm. For 0xD5, with no up arm and a
  // single down arm, the first six rows must be blank and the last seven must light exactly
  // columns 3 and 4.
  for (int row = 0; row < 6; ++row)
    EXPECT_EQ(LitColumns(*font_, box.code, row), kColumnsOf[box.up]) << "row " << row;
  for (int row = 9; row < 16; ++row)
    EXPECT_EQ(LitColumns(*font_, box.code, row), kColumnsOf[box.down]) << "row " << row;
  // The outer two columns on each side are compared over all 16 rows, so a stray pixel far from
  // the stroke fails too. For 0xD5 columns 0 and 1 must be blank, while 6 and 7 light rows 6, 7
  // and 8.
  for (int col : {0, 1})
    EXPECT_EQ(LitRows(*font_, box.code, col), kRowsOf[box.left]) << "column " << col;
  for (int col : {6, 7})
    EXPECT_EQ(LitRows(*font_, box.code, col), kRowsOf[box.right]) << "column " << col;
}

// In the middle, a pixel is lit only on a stroke's line, and the strokes meet in one piece.
TEST_P(TitleBoxDrawing, ArmsMeetInTheMiddle) {
  ASSERT_EQ(font_->size(), 4096u);
  const BoxCase& box = GetParam();
  // The heavier of two opposite arms sets the allowed lines, and a direction without arms allows
  // none. 0xC4 gets no columns and only row 8, so a lit pixel at row 7, column 3 would fail. With
  // a double arm the whole middle lies on its stroke.
  const std::set<int>& columns = kColumnsOf[std::max(box.up, box.down)];
  const std::set<int>& rows = kRowsOf[std::max(box.left, box.right)];
  for (int row = 6; row <= 8; ++row) {
    for (int col = 2; col <= 5; ++col) {
      // Only lit pixels are judged, which leaves a corner free to omit some of its stroke; a gap
      // that cuts an arm off is caught by the Connected check after the loops.
      if (Lit(*font_, box.code, row, col)) {
        EXPECT_TRUE(columns.count(col) || rows.count(row)) << "row " << row << " col " << col;
      }
    }
  }
  // The walk covers the whole glyph, not just the middle, so arms that touch only at a diagonal
  // count as separate pieces and fail.
  EXPECT_TRUE(font_files::Connected(*font_, box.code));
}

// The cases cover the 40 codes from 0xB3 to 0xDA, each once, and both tests run on each.
INSTANTIATE_TEST_SUITE_P(Lines, TitleBoxDrawing,
                         testing::Values(
                             // Single lines.
                             BoxCase{0xB3, "│", kSingle, kSingle, kNone, kNone},
                             BoxCase{0xC4, "─", kNone, kNone, kSingle, kSingle},
                             BoxCase{0xDA, "┌", kNone, kSingle, kNone, kSingle},
                             BoxCase{0xBF, "┐", kNone, kSingle, kSingle, kNone},
                             BoxCase{0xC0, "└", kSingle, kNone, kNone, kSingle},
                             BoxCase{0xD9, "┘", kSingle, kNone, kSingle, kNone},
                             BoxCase{0xC3, "├", kSingle, kSingle, kNone, kSingle},
                             BoxCase{0xB4, "┤", kSingle, kSingle, kSingle, kNone},
                             BoxCase{0xC2, "┬", kNone, kSingle, kSingle, kSingle},
                             BoxCase{0xC1, "┴", kSingle, kNone, kSingle, kSingle},
                             BoxCase{0xC5, "┼", kSingle, kSingle, kSingle, kSingle},
                             // Double lines.
                             BoxCase{0xBA, "║", kDouble, kDouble, kNone, kNone},
                             BoxCase{0xCD, "═", kNone, kNone, kDouble, kDouble},
                             BoxCase{0xC9, "╔", kNone, kDouble, kNone, kDouble},
                             BoxCase{0xBB, "╗", kNone, kDouble, kDouble, kNone},
                             BoxCase{0xC8, "╚", kDouble, kNone, kNone, kDouble},
                             BoxCase{0xBC, "╝", kDouble, kNone, kDouble, kNone},
                             BoxCase{0xCC, "╠", kDouble, kDouble, kNone, kDouble},
                             BoxCase{0xB9, "╣", kDouble, kDouble, kDouble, kNone},
                             BoxCase{0xCB, "╦", kNone, kDouble, kDouble, kDouble},
                             BoxCase{0xCA, "╩", kDouble, kNone, kDouble, kDouble},
                             BoxCase{0xCE, "╬", kDouble, kDouble, kDouble, kDouble},
                             // Single meeting double.
                             BoxCase{0xB5, "╡", kSingle, kSingle, kDouble, kNone},
                             BoxCase{0xB6, "╢", kDouble, kDouble, kSingle, kNone},
                             BoxCase{0xB7, "╖", kNone, kDouble, kSingle, kNone},
                             BoxCase{0xB8, "╕", kNone, kSingle, kDouble, kNone},
                             BoxCase{0xBD, "╜", kDouble, kNone, kSingle, kNone},
                             BoxCase{0xBE, "╛", kSingle, kNone, kDouble, kNone},
                             BoxCase{0xC6, "╞", kSingle, kSingle, kNone, kDouble},
                             BoxCase{0xC7, "╟", kDouble, kDouble, kNone, kSingle},
                             BoxCase{0xCF, "╧", kSingle, kNone, kDouble, kDouble},
                             BoxCase{0xD0, "╨", kDouble, kNone, kSingle, kSingle},
                             BoxCase{0xD1, "╤", kNone, kSingle, kDouble, kDouble},
                             BoxCase{0xD2, "╥", kNone, kDouble, kSingle, kSingle},
                             BoxCase{0xD3, "╙", kDouble, kNone, kNone, kSingle},
                             BoxCase{0xD4, "╘", kSingle, kNone, kNone, kDouble},
                             BoxCase{0xD5, "╒", kNone, kSingle, kNone, kDouble},
                             BoxCase{0xD6, "╓", kNone, kDouble, kNone, kSingle},
                             BoxCase{0xD7, "╫", kDouble, kDouble, kSingle, kSingle},
                             BoxCase{0xD8, "╪", kSingle, kSingle, kDouble, kDouble}),
                         [](const testing::TestParamInfo<BoxCase>& param) {
                           // GoogleTest wants suffixes that are unique and made of ASCII letters,
                           // digits or underscores, so the name comes from the code and not from
                           // the drawn character: 0xB3 becomes "xB3", four bytes with its
                           // terminator.
                           char name[8];
                           std::snprintf(name, sizeof name, "x%02X", param.param.code);
                           return std::string(name);
                         });

}  // namespace

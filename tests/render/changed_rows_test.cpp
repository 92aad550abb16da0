/*
 * Checks which text rows have to be redrawn between two screen states, and the frame arithmetic
 * that times the blinking. Every state starts from Blank(), and a case alters it through a small
 * function, so that the rows reported can come only from that change or from the blink phases
 * given with it.
 */
#include "render/changed_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace render {
namespace {

render::ScreenSnapshot Blank() {
  render::ScreenSnapshot s;
  for (size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
  s.cursor = render::Cursor{5, 0, 5, 6, false};
  return s;
}

struct RowsCase {
  const char* name;
  std::function<void(render::ScreenSnapshot&)> change;
  render::Phases before, after;
  std::vector<int> rows;
};

TEST(ChangedRows, OnlyTheRowsWhosePictureChangesAreRedrawn) {
  const render::Phases on{true, true}, textOff{false, true}, cursorOff{true, false};
  // A row is 160 bytes, a character and an attribute for each of 80 cells: 3 * 160 + 40 is row 3,
  // column 20, and 3999 is the last attribute of row 24. A changed glyph redraws all rows, even
  // though no cell here shows character 65.
  const RowsCase cases[] = {
      {"nothing", [](render::ScreenSnapshot&) {}, on, on, {}},
      {"a character in row 3",
       [](render::ScreenSnapshot& s) { s.cells[3 * 160 + 40] = 'x'; },
       on,
       on,
       {3}},
      {"an attribute in row 24",
       [](render::ScreenSnapshot& s) { s.cells[3999] = 0x1F; },
       on,
       on,
       {24}},
      {"the character set",
       [](render::ScreenSnapshot& s) { s.glyphs[65 * 32 + 3] = 0xFF; },
       on,
       on,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {"text blink phase, a blinking cell in row 7",
       [](render::ScreenSnapshot& s) { s.cells[7 * 160 + 1] = 0x87; },
       textOff,
       on,
       {7}},
      {"text blink phase, no blinking cell", [](render::ScreenSnapshot&) {}, textOff, on, {}},
      {"cursor blink phase", [](render::ScreenSnapshot&) {}, cursorOff, on, {5}},
      {"cursor blink phase, cursor hidden",
       [](render::ScreenSnapshot& s) { s.cursor.hidden = true; },
       cursorOff,
       on,
       {}},
      {"cursor blink phase, start past end",
       [](render::ScreenSnapshot& s) { s.cursor.start = 7; },
       cursorOff,
       on,
       {}},
      {"cursor moves down a row",
       [](render::ScreenSnapshot& s) { s.cursor.row = 6; },
       on,
       on,
       {5, 6}},
      {"cursor moves while off",
       [](render::ScreenSnapshot& s) { s.cursor.row = 6; },
       cursorOff,
       cursorOff,
       {}},
      {"cursor shape", [](render::ScreenSnapshot& s) { s.cursor.start = 0; }, on, on, {5}},
      {"cursor hidden", [](render::ScreenSnapshot& s) { s.cursor.hidden = true; }, on, on, {5}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The change stands in both states where it is part of the setting (blink bit, hidden
    // cursor), and only in the second where it is the change itself.
    render::ScreenSnapshot before = Blank(), after = Blank();
    c.change(after);
    // With the blinking cell in only one state, row 7 would differ by its attribute alone and the
    // case would prove nothing about the phase.
    if (c.before.text != c.after.text || c.before.cursor != c.after.cursor) c.change(before);
    // The array starts uninitialised, so ChangedRows has to set the unchanged rows to false too.
    bool rows[Mode3Rows];
    ChangedRows(before, c.before, after, c.after, rows);
    std::vector<int> changed;
    for (int r = 0; r < Mode3Rows; ++r)
      if (rows[r]) changed.push_back(r);
    EXPECT_EQ(changed, c.rows);
  }
}

TEST(ScreenSnapshot, FrameStartIsTheFirstMicrosecondOfEachVgaFrame) {
  // Starts at 1, since frame - 1 would wrap round for frame 0.
  for (uint64_t frame : {1ull, 2ull, 7ull, 8ull, 70ull, 70087ull, 70088ull, 123456789ull}) {
    const uint64_t t = render::FrameStart(frame);
    EXPECT_EQ(render::FrameAt(t), frame);
    EXPECT_EQ(render::FrameAt(t - 1), frame - 1);
  }
}

TEST(ScreenSnapshot, TheNextBlinkChangeComesWithTheCursorsOrTheTextsPeriod) {
  render::ScreenSnapshot cursorOnly = Blank();
  render::ScreenSnapshot textOnly = Blank();
  // A visible cursor would change first, at frame 24, and hide the text's change at 32.
  textOnly.cursor.hidden = true;
  textOnly.cells[1] = 0x87;
  render::ScreenSnapshot still = Blank();
  still.cursor.hidden = true;

  const uint64_t now = render::FrameStart(20) + 5;  // in frame 20
  EXPECT_EQ(render::NextBlinkChange(cursorOnly, now), render::FrameStart(24));
  EXPECT_EQ(render::NextBlinkChange(textOnly, now), render::FrameStart(32));
  // With neither a cursor nor a blinking cell there is no next change, which is told by the
  // largest value.
  EXPECT_EQ(render::NextBlinkChange(still, now), std::numeric_limits<uint64_t>::max());
  // At the very start of a phase the next change is a whole period on.
  EXPECT_EQ(render::NextBlinkChange(cursorOnly, render::FrameStart(24)), render::FrameStart(32));
}

}  // namespace
}  // namespace render

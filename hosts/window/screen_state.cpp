/*
 * Takes a copy of the machine's text page, glyphs and cursor, and answers from that copy what
 * would be drawn and when it changes. Of fills the copy, Matches compares it with the live
 * machine, and Text lends it to the rasterizer. ChangedRows and NextBlinkChange build on
 * CursorDrawn, so a cursor that shows nothing causes no redraw or wakeup.
 */
#include "hosts/window/screen_state.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/pc/machine.h"

namespace window {

ScreenState ScreenState::Of(const pc::Machine& machine) {
  ScreenState s;
  std::memcpy(s.cells.data(), machine.TextPage(), s.cells.size());
  std::memcpy(s.glyphs.data(), machine.vga().plane2.data(), s.glyphs.size());
  const pc::CursorState c = machine.Cursor();
  s.cursor = render::Cursor{c.row, c.column, c.start, c.end, c.hidden};
  return s;
}

bool ScreenState::Matches(const pc::Machine& machine) const {
  const pc::CursorState c = machine.Cursor();
  // The cursor fields are compared first, so a moved cursor settles the answer before the two
  // large memory compares.
  return cursor.row == c.row && cursor.column == c.column && cursor.start == c.start &&
         cursor.end == c.end && cursor.hidden == c.hidden &&
         std::memcmp(cells.data(), machine.TextPage(), cells.size()) == 0 &&
         std::memcmp(glyphs.data(), machine.vga().plane2.data(), glyphs.size()) == 0;
}

bool ScreenState::operator==(const ScreenState& other) const {
  const render::Cursor& a = cursor;
  const render::Cursor& b = other.cursor;
  return cells == other.cells && glyphs == other.glyphs && a.row == b.row && a.column == b.column &&
         a.start == b.start && a.end == b.end && a.hidden == b.hidden;
}

render::TextScreen ScreenState::Text(render::Phases phases) const {
  render::TextScreen screen;
  // Only pointers are handed over for cells and glyphs, so this state must outlive the returned
  // screen and stay unchanged while it is drawn.
  screen.cells = cells.data();
  screen.font = render::Glyphs{glyphs.data(), 32};
  screen.cursor = cursor;
  screen.phases = phases;
  return screen;
}

bool ScreenState::HasBlinkingCells() const {
  // Attributes sit at the odd offsets, after their characters; bit 7 is the blink bit.
  for (size_t i = 1; i < cells.size(); i += 2)
    if (cells[i] & 0x80) return true;
  return false;
}

bool ScreenState::CursorDrawn() const {
  // ChangedRows indexes its rows by cursor.row on the strength of these bounds.
  return !cursor.hidden && cursor.start <= cursor.end && cursor.start < render::GlyphRows &&
         cursor.row >= 0 && cursor.row < render::ScreenRows && cursor.column >= 0 &&
         cursor.column < render::ScreenColumns;
}

uint64_t FrameStart(uint64_t frame) {
  constexpr uint64_t Frames = 70087, Period = 1000000000;
  // Rounds up to the first whole microsecond inside the frame: frame 1 begins at 14267.98, so it
  // gives 14268. Rounding down would name a moment still in the frame before.
  return (frame * Period + Frames - 1) / Frames;
}

uint64_t NextBlinkChange(const ScreenState& state, uint64_t now) {
  // The cursor's period divides the text's: with a cursor drawn every eighth frame counts.
  int period = 0;
  if (state.CursorDrawn()) {
    period = render::CursorBlinkFrames;
  } else if (state.HasBlinkingCells()) {
    period = render::TextBlinkFrames;
  } else {
    return std::numeric_limits<uint64_t>::max();
  }
  const uint64_t frame = render::FrameAt(now);
  // Goes to the next multiple of the period, strictly after the current frame: with period 8,
  // frame 19 gives (2 + 1) * 8 = 24, and frame 24 gives 32.
  return FrameStart((frame / period + 1) * period);
}

}  // namespace window

namespace window {

void ChangedRows(const ScreenState& before, render::Phases beforePhases, const ScreenState& after,
                 render::Phases afterPhases, bool (&rows)[render::ScreenRows]) {
  // A changed glyph may be used in any row, so all of them count as changed.
  const bool allRows = before.glyphs != after.glyphs;
  constexpr int RowBytes = render::ScreenColumns * 2;
  for (int r = 0; r < render::ScreenRows; ++r) {
    const uint8_t* a = before.cells.data() + r * RowBytes;
    const uint8_t* b = after.cells.data() + r * RowBytes;
    rows[r] = allRows || std::memcmp(a, b, RowBytes) != 0;
    if (rows[r] || beforePhases.text == afterPhases.text) continue;
    for (int i = 1; i < RowBytes; i += 2) {
      // Looking at the new cells is enough, since the row's bytes were just found equal in both
      // states.
      if (b[i] & 0x80) {
        rows[r] = true;
        break;
      }
    }
  }
  const bool drawnBefore = before.CursorDrawn() && beforePhases.cursor;
  const bool drawnAfter = after.CursorDrawn() && afterPhases.cursor;
  const bool sameCursor =
      before.cursor.row == after.cursor.row && before.cursor.column == after.cursor.column &&
      before.cursor.start == after.cursor.start && before.cursor.end == after.cursor.end;
  // A moved cursor marks two rows, the old one to erase it and the new one to draw it. A cursor
  // undrawn both times marks none, even if its position changed.
  if (drawnBefore != drawnAfter || (drawnAfter && !sameCursor)) {
    if (drawnBefore) rows[before.cursor.row] = true;
    if (drawnAfter) rows[after.cursor.row] = true;
  }
}

}  // namespace window

/*
 * Compares two screens row by row, then adds the rows that a change in the cursor touches. The
 * first loop writes each entry of the result, so the caller need not clear it; the cursor step
 * after it only sets entries.
 */
#include "render/changed_rows.h"

#include <cstring>

namespace render {

void ChangedRows(const render::ScreenSnapshot& before, render::Phases beforePhases,
                 const render::ScreenSnapshot& after, render::Phases afterPhases,
                 bool (&rows)[Mode3Rows]) {
  // New glyphs, colours, blink or cell width change every row's picture.
  const bool allRows = before.glyphs != after.glyphs || before.palette != after.palette ||
                       before.blink != after.blink || before.cellWidth != after.cellWidth;
  constexpr int RowBytes = Mode3Columns * 2;
  for (int r = 0; r < Mode3Rows; ++r) {
    const uint8_t* a = before.cells.data() + r * RowBytes;
    const uint8_t* b = after.cells.data() + r * RowBytes;
    rows[r] = allRows || std::memcmp(a, b, RowBytes) != 0;
    // Equal blink bits and equal cells are certain past this test, so looking at the after screen
    // alone is enough.
    if (rows[r] || beforePhases.text == afterPhases.text || !after.blink) continue;
    // Attributes sit at the odd offsets.
    for (int i = 1; i < RowBytes; i += 2) {
      if (b[i] & 0x80) {
        rows[r] = true;
        break;
      }
    }
  }
  const bool drawnBefore = render::ShowsCursor(before.Text(beforePhases)) && beforePhases.cursor;
  const bool drawnAfter = render::ShowsCursor(after.Text(afterPhases)) && afterPhases.cursor;
  const bool sameCursor =
      before.cursor.row == after.cursor.row && before.cursor.column == after.cursor.column &&
      before.cursor.start == after.cursor.start && before.cursor.end == after.cursor.end;
  // A cursor moving from row 3 to row 5 marks both: one to erase it, one to draw it. ShowsCursor
  // has already rejected rows outside the screen, which keeps both indexes in range.
  if (drawnBefore != drawnAfter || (drawnAfter && !sameCursor)) {
    if (drawnBefore) rows[before.cursor.row] = true;
    if (drawnAfter) rows[after.cursor.row] = true;
  }
}

}  // namespace render

/*
 * Copies the machine's cells, glyphs and cursor, compares such a copy with the live machine, and
 * presents it to the rasterizer as a TextScreen.
 */
#include "render/screen_snapshot.h"

#include <cstring>

#include "platform/pc/machine.h"

namespace render {

namespace {

Cursor CursorOf(const pc::Machine& machine) {
  const pc::CursorState c = machine.Cursor();
  return Cursor{c.row, c.column, c.start, c.end, c.hidden};
}

}  // namespace

ScreenSnapshot ScreenSnapshot::Of(const pc::Machine& machine) {
  ScreenSnapshot s;
  std::memcpy(s.cells.data(), machine.TextPage(), s.cells.size());
  std::memcpy(s.glyphs.data(), machine.vga().plane2.data(), s.glyphs.size());
  s.cursor = CursorOf(machine);
  return s;
}

bool ScreenSnapshot::Matches(const pc::Machine& machine) const {
  return cursor == CursorOf(machine) &&
         std::memcmp(cells.data(), machine.TextPage(), cells.size()) == 0 &&
         std::memcmp(glyphs.data(), machine.vga().plane2.data(), glyphs.size()) == 0;
}

// The result holds pointers into cells and glyphs, so it must not outlive this snapshot. Blink and
// line graphics keep TextScreen's defaults, both on.
TextScreen ScreenSnapshot::Text(Phases phases, int cellWidth) const {
  TextScreen screen;
  screen.cells = cells.data();
  screen.font = Glyphs{glyphs.data(), pc::Vga::GlyphSlot};
  screen.cursor = cursor;
  screen.phases = phases;
  screen.cellWidth = cellWidth;
  return screen;
}

uint64_t NextBlinkChange(const ScreenSnapshot& snapshot, uint64_t now) {
  // Default phases will do: the search asks whether anything can blink, not whether it is lit now.
  return NextBlinkChange(snapshot.Text(Phases{}), now);
}

}  // namespace render

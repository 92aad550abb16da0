/*
 * Copies the machine's display state into a self-contained snapshot, compares a snapshot with the
 * live machine, and presents it as rasterizer input. Of and Matches read the same sources through
 * the same helpers, so a field added to one belongs in the other too.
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

Palette PaletteOf(const pc::Machine& machine) {
  return PaletteFromDac(machine.vga().TextColours().data());
}

}  // namespace

ScreenSnapshot ScreenSnapshot::Of(const pc::Machine& machine) {
  ScreenSnapshot s;
  std::memcpy(s.cells.data(), machine.TextPage(), s.cells.size());
  std::memcpy(s.glyphs.data(), machine.vga().plane2.data(), s.glyphs.size());
  s.cursor = CursorOf(machine);
  s.palette = PaletteOf(machine);
  s.blink = machine.vga().Blinking();
  s.cellWidth = machine.vga().CellDots();
  return s;
}

bool ScreenSnapshot::Matches(const pc::Machine& machine) const {
  // The small fields come first: the page and glyph compares run only when those agree.
  return cursor == CursorOf(machine) && blink == machine.vga().Blinking() &&
         cellWidth == machine.vga().CellDots() && palette == PaletteOf(machine) &&
         std::memcmp(cells.data(), machine.TextPage(), cells.size()) == 0 &&
         std::memcmp(glyphs.data(), machine.vga().plane2.data(), glyphs.size()) == 0;
}

TextScreen ScreenSnapshot::Text(Phases phases) const {
  return Text(phases, cellWidth);
}

TextScreen ScreenSnapshot::Text(Phases phases, int width) const {
  // Columns, rows and lineGraphics keep their mode 3 defaults. The pointers set below dangle once
  // the snapshot is gone.
  TextScreen screen;
  screen.cells = cells.data();
  screen.font = Glyphs{glyphs.data(), pc::Vga::GlyphSlot};
  screen.cursor = cursor;
  screen.phases = phases;
  screen.cellWidth = width;
  screen.blink = blink;
  return screen;
}

uint64_t NextBlinkChange(const ScreenSnapshot& snapshot, uint64_t now) {
  // The phases passed here don't matter: the search looks at blink bits and cursor placement, not
  // at the current phase.
  return NextBlinkChange(snapshot.Text(Phases{}), now);
}

}  // namespace render

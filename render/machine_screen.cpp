/*
 * Builds the rasterizer's input as a view of the machine's current state, with ScreenNow adding
 * only the choice of blink phases.
 */
#include "render/machine_screen.h"

namespace render {

TextScreen ScreenOf(const pc::Machine& machine, Phases phases, int cellWidth) {
  const pc::CursorState cursor = machine.Cursor();
  TextScreen screen;
  screen.cells = machine.TextPage();
  screen.font = Glyphs{machine.vga().plane2.data(), pc::Vga::GlyphSlot};
  screen.cursor = Cursor{cursor.row, cursor.column, cursor.start, cursor.end, cursor.hidden};
  screen.phases = phases;
  screen.cellWidth = cellWidth;
  return screen;
}

TextScreen ScreenNow(const pc::Machine& machine, int cellWidth) {
  // Phases come from the machine's own clock, so blinking follows virtual time too.
  return ScreenOf(machine, PhasesAt(machine.Now()), cellWidth);
}

}  // namespace render

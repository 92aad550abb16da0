// What the VGA shows at a moment, copied out of the software PC (library glowbug_render_pc):
// the visible text page at B800:0000, the character generator in plane 2, the CRTC cursor,
// the 16 text colours as the DAC shows them, the blink bit and the cell width. A host keeps one to
// draw from on its own thread or later, and compares two to learn whether anything changed.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/vga.h"
#include "render/palette.h"
#include "render/rasterizer.h"

namespace pc {
class Machine;
}

namespace render {

struct ScreenSnapshot {
  std::array<uint8_t, Mode3PageBytes> cells{};
  std::array<uint8_t, 256 * pc::Vga::GlyphSlot> glyphs{};  // plane 2: 32-byte slots
  Cursor cursor;
  Palette palette = DefaultPalette();
  bool blink = true;  // attribute mode control bit 3; off: bright backgrounds
  int cellWidth = 9;  // the sequencer's 9 or 8 dots a cell
  friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;

  static ScreenSnapshot Of(const pc::Machine& machine);
  // Whether the machine shows this screen now (without copying it out).
  bool Matches(const pc::Machine& machine) const;
  // The rasterizer's input, at the VGA's own cell width or at `cellWidth`; points into this
  // snapshot.
  TextScreen Text(Phases phases) const;
  TextScreen Text(Phases phases, int cellWidth) const;
};

// The next frame boundary after `now` at which the picture of `snapshot` changes by blinking
// alone, or UINT64_MAX if it never does.
uint64_t NextBlinkChange(const ScreenSnapshot& snapshot, uint64_t now);

}  // namespace render

// What the VGA shows at a moment, copied out of the software PC so that the window can draw
// it on its own thread: the visible text page, the character generator and the cursor.
#pragma once

#include <array>
#include <cstdint>

#include "render/rasterizer.h"

namespace pc {
class Machine;
}

namespace window {

struct ScreenState {
  std::array<uint8_t, render::ScreenBytes> cells{};
  std::array<uint8_t, 256 * 32> glyphs{};  // plane 2: 32-byte slots
  render::Cursor cursor;
  bool operator==(const ScreenState& other) const;

  static ScreenState Of(const pc::Machine& machine);
  // Whether the machine shows this state now (without copying it out).
  bool Matches(const pc::Machine& machine) const;
  // The rasterizer's input; points into this state.
  render::TextScreen Text(render::Phases phases) const;
  // Whether the picture depends on the blink phases: a cell with the blink bit, or a cursor
  // the CRTC draws.
  bool HasBlinkingCells() const;
  bool CursorDrawn() const;
};

// The moment the VGA's frame `frame` starts, in microseconds (the inverse of
// render::FrameAt).
uint64_t FrameStart(uint64_t frame);

// The next moment after `now` at which the picture of `state` changes by blinking alone, or
// UINT64_MAX if it never does.
uint64_t NextBlinkChange(const ScreenState& state, uint64_t now);

}  // namespace window

namespace window {

// The text rows whose picture differs between two states and their blink phases.
void ChangedRows(const ScreenState& before, render::Phases beforePhases, const ScreenState& after,
                 render::Phases afterPhases, bool (&rows)[render::ScreenRows]);

}  // namespace window

// The software PC's display as the rasterizer's input: the visible page at B800:0000, the
// character generator in plane 2, the CRTC cursor (library glowbug_render_pc).
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"
#include "render/rasterizer.h"

namespace render {

// The machine's screen with the blink phases of `phases`. The result points into the
// machine's memory and is valid while the machine lives and holds still.
TextScreen ScreenOf(const pc::Machine& machine, Phases phases, int cellWidth = 9);

// The same at the machine's clock: the phases of the moment Now().
TextScreen ScreenNow(const pc::Machine& machine, int cellWidth = 9);

}  // namespace render

// Which text rows of the picture a new screen changes: a host redraws only those.
#pragma once

#include "render/rasterizer.h"
#include "render/screen_snapshot.h"

namespace render {

// The text rows whose picture differs between two screens and their blink phases.
void ChangedRows(const render::ScreenSnapshot& before, render::Phases beforePhases,
                 const render::ScreenSnapshot& after, render::Phases afterPhases,
                 bool (&rows)[Mode3Rows]);

}  // namespace render

// One palette for a whole recording, whose formats hold 16 colours for every frame, while the
// program changes the VGA's colours between the show and the credits: the colours the frames
// draw with under each of the run's palettes, together. When they are 16 or fewer, every frame
// keeps its colours exactly; when more, the show's own colours are kept and the others take
// the nearest of them.
#pragma once

#include <array>
#include <cstdint>

#include "hosts/record/capture.h"
#include "render/palette.h"

namespace record {

// The recording's palette, and for each snapshot the palette entry of each VGA colour index
// (Snapshot::colourMap). True when no colour had to be made nearer.
bool ChooseRecordingColours(Recording& recording, render::Palette& palette);

}  // namespace record

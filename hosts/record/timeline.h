// The recording as pictures at moments. Each snapshot stands from its wait to the next one
// (the last until two seconds after the end). The VGA blinks on its own clock, so a snapshot
// that shows a blinking cell or a visible cursor is cut where either phase turns: each piece
// is drawn with the phases of its first moment (render::PhasesAt), as a screen would show it
// through the piece. The cuts fall on whole milliseconds (the first millisecond in which the
// new phase holds), so the pieces keep delays a file can hold exactly.
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/record/capture.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/indexed_image.h"

namespace record {

// The final screen is held this long after the process has ended.
constexpr uint64_t FinalHoldUs = 2000 * 1000;

// The first whole millisecond after `us` (as microseconds) at which the text phase (when
// `text`) or the cursor phase (when `cursor`) differs from its value at `us`; UINT64_MAX when
// neither is asked for.
uint64_t NextPhaseChange(uint64_t us, bool text, bool cursor);

// The moments the recording spans, from its first frame boundary.
inline uint64_t RecordingStart(const Recording& r) {
  return r.snapshots.empty() ? r.endUs : r.snapshots.front().us;
}
inline uint64_t RecordingEnd(const Recording& r) {
  return r.endUs + FinalHoldUs;
}

// Draws the picture of `recording` at virtual time `us` (within the recording).
// `scale` and `lines` as ScaleImage takes them.
void PictureAt(const Recording& recording, uint64_t us, int cellWidth, int scale, int lines,
               Image& out);

// Feeds every piece to `timing`, times counted from RecordingStart, then its end. `progress`
// hears how many snapshots of how many are done.
void PlayRecording(const Recording& recording, int cellWidth, int scale, int lines,
                   FrameTiming& timing, const std::function<void(size_t, size_t)>& progress = {});

}  // namespace record

// The run's screens as pictures at moments. Each snapshot stands from its wait to the next one
// (the last until two seconds after the end). The VGA blinks on its own clock, so a snapshot
// that shows a blinking cell or a visible cursor is cut where either phase turns: each piece
// is drawn with the phases of its first moment (render::PhasesAt), as a screen would show it
// through the piece. The cuts fall on whole milliseconds (the first millisecond in which the
// new phase holds), so the pieces keep delays a file can hold exactly.
#pragma once

#include <cstdint>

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

// When the recording ends: the final screen held after the process.
inline uint64_t RecordingEnd(uint64_t processEndUs) {
  return processEndUs + FinalHoldUs;
}

// Draws `shot` at virtual time `us`, with the phases of that moment. `scale` and `lines` as
// ScaleImage takes them.
void PictureAt(const Snapshot& shot, uint64_t us, int cellWidth, int scale, int lines, Image& out);

// Plays the screens as they come: every piece goes to `timing`, times counted from the first
// screen, then the recording's end. Only the screen at hand is kept.
class Player : public ScreenSink {
 public:
  Player(int cellWidth, int scale, int lines, FrameTiming& timing)
      : cellWidth_(cellWidth), scale_(scale), lines_(lines), timing_(timing) {}
  void Take(const Snapshot& shot) override;
  void End(uint64_t endUs) override;

 private:
  // The held screen's pieces from its moment to `until`.
  void PlayHeld(uint64_t until);
  int cellWidth_, scale_, lines_;
  FrameTiming& timing_;
  Snapshot held_;
  bool holding_ = false;
  uint64_t origin_ = 0;
  Image base_, picture_;
};

// Keeps the screen that stands at `us` (the last one from before it, or the first), for a
// still.
class StillPicker : public ScreenSink {
 public:
  explicit StillPicker(uint64_t us) : us_(us) {}
  void Take(const Snapshot& shot) override {
    if (!found_ || shot.us <= us_) shot_ = shot;
    found_ = true;
  }
  void End(uint64_t) override {}
  const Snapshot& shot() const { return shot_; }

 private:
  uint64_t us_;
  Snapshot shot_;
  bool found_ = false;
};

}  // namespace record

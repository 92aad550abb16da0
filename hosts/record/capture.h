// One run of the program on the software PC with the virtual clock, as the screens it showed:
// a copy of the text page, the cursor and the character set at every wait of the program (its
// frame boundary) that changed any of them, and the screen it left at the end, each handed on
// as it comes.
//
// The key that ends the band goes down inside the program's waits: at a given moment, or by
// default one full band cycle after the band starts. The band is recognised by its frame
// delay, so the default follows the program rather than a fixed start time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/show/show.h"
#include "loader/scroll_band.h"
#include "platform/pc/machine.h"
#include "render/screen_snapshot.h"

namespace record {

// The band's frame delay, and its cycle for a show of `scrollRows` band rows.
constexpr uint64_t BandFrameUs = FrameDelayMs * 1000;
constexpr uint64_t BandCycleUs(int16_t scrollRows) {
  return static_cast<uint64_t>(BandCycleFrames(scrollRows)) * BandFrameUs;
}
// How long the program may go on after the key before the run counts as hung.
constexpr uint64_t RunAfterKeyUs = 600ull * 1000 * 1000;
// The key the recorder presses: the space bar (make code 39h), held 100 ms.
constexpr uint16_t RecorderKey = 0x39;
constexpr uint64_t RecorderKeyHoldMs = 100;

struct Snapshot {
  uint64_t us = 0;  // virtual time since the program started
  render::ScreenSnapshot screen;
  // The recording's palette entry of each of the VGA's colour indices (recording_colours.h).
  std::array<uint8_t, 16> colourMap = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// What takes the run's screens as the run shows them, so that nothing of the run but the
// screen at hand is kept: a recording of any length takes the same memory.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // The screens in time order, each different from the one before it; the first at the
  // recording's start.
  virtual void Take(const Snapshot& shot) = 0;
  // The process ended at `endUs`, after its last screen.
  virtual void End(uint64_t endUs) = 0;
};

struct RunSpan {
  uint64_t startUs = 0;  // the first screen's moment
  uint64_t endUs = 0;    // when the process ended
  int exitCode = 0;
};

// Runs the program once (a process can run it only once) with `show`'s data, handing its
// screens to `sink` as they come. `keyAtMs` is the key's moment in virtual milliseconds;
// without it, one band cycle of the show after the first 28 ms wait. `progress`, if given,
// hears the virtual time now and the key's moment at each wait once the key's moment is known.
// Throws RunFailed when the machine stops on a fault or the program runs on too long; what
// `sink` throws goes to the caller as it is.
RunSpan CaptureRun(const show::Show& show, std::optional<uint64_t> keyAtMs, ScreenSink& sink,
                   const std::function<void(uint64_t nowUs, uint64_t keyAtUs)>& progress = {});

// The run itself failed, not the files it was being written into.
struct RunFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace record

/*
 * Runs the program on a virtual-clock machine and collects the distinct screens it shows.
 * CaptureRun builds the machine and lets the host run the process; at the program's waits the host
 * calls AtWait, which settles and queues the key press, then copies the screen through Take.
 * Snapshots go straight into the caller's recording, so those taken before a failed run ends stay
 * in it.
 */
#include "hosts/record/capture.h"

#include <algorithm>
#include <exception>

#include "platform/pc/key_gestures.h"
#include "platform/pc/virtual_clock_host.h"

namespace record {
namespace {

class Capture {
 public:
  // The host's callback holds `this`, so a Capture must stay where it was built.
  Capture(int16_t scrollRows, std::optional<uint64_t> keyAtMs, Recording& recording)
      : recording_(recording),
        cycleUs_(BandCycleUs(scrollRows)),
        host_(RunAfterKeyUs, [this](pc::Machine& m, uint32_t us) { AtWait(m, us); }) {
    if (keyAtMs) SetKeyAt(*keyAtMs * 1000);
  }

  pc::VirtualClockHost& host() { return host_; }

  void Take(const pc::Machine& machine) {
    auto& shots = recording_.snapshots;
    if (!shots.empty() && shots.back().screen.Matches(machine)) return;
    shots.push_back(Snapshot{machine.Now(), render::ScreenSnapshot::Of(machine)});
  }

 private:
  void SetKeyAt(uint64_t us) {
    keyAtUs_ = us;
    // Until a key moment is known the host's limit is RunAfterKeyUs from the start; from here on
    // it counts from the key.
    host_.SetLimit(us + RunAfterKeyUs);
  }

  void AtWait(pc::Machine& machine, uint32_t microseconds) {
    const uint64_t now = machine.Now();
    // Only the first wait of exactly BandFrameUs sets the default: afterwards keyAtUs_ is filled,
    // as it is from the start when the caller gave a moment.
    if (!keyAtUs_ && microseconds == BandFrameUs) SetKeyAt(now + cycleUs_);
    if (keyAtUs_ && !keyQueued_ && now + microseconds >= *keyAtUs_) {
      // Inside this wait, or at its start when the moment has already gone by.
      const uint64_t at = std::max(*keyAtUs_, now);
      // Rounded up to whole milliseconds, so the key never goes down early: 28001 us becomes 29
      // ms.
      pc::QueueKeyPress(machine, pc::When{(at + 999) / 1000, false}, RecorderKey,
                        RecorderKeyHoldMs);
      keyQueued_ = true;
    }
    Take(machine);
  }

  Recording& recording_;
  uint64_t cycleUs_;
  pc::VirtualClockHost host_;
  std::optional<uint64_t> keyAtUs_;
  bool keyQueued_ = false;
};

}  // namespace

bool CaptureRun(const show::Show& show, std::optional<uint64_t> keyAtMs, Recording& recording,
                std::string& error) {
  recording = Recording{};
  pc::Machine machine(show::ShowConfig(show));
  Capture capture(show.scrollRows, keyAtMs, recording);
  try {
    const std::optional<int> exit = capture.host().Run(machine, RunProcess);
    if (!exit) {
      error = "the program did not end within 600 s of virtual time after the key";
      return false;
    }
    recording.exitCode = *exit;
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  recording.endUs = machine.Now();
  capture.Take(machine);
  return true;
}

}  // namespace record

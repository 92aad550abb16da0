#include "hosts/record/capture.h"

#include <exception>

#include "platform/pc/input_script.h"

namespace record {
namespace {

struct RunTooLong {};

class CaptureHost final : public pc::Host {
 public:
  CaptureHost(std::optional<uint64_t> keyAtMs, Recording& recording) : recording_(recording) {
    if (keyAtMs) keyAtUs_ = *keyAtMs * 1000;
  }

  void Frame(pc::Machine& machine, uint32_t microseconds) override {
    const uint64_t now = machine.Now();
    if (!keyAtUs_ && microseconds == BandFrameUs) keyAtUs_ = now + BandCycleUs;
    if (keyAtUs_ && !keyQueued_ && now + microseconds >= *keyAtUs_) {
      // Inside this wait, or at its start when the moment has already gone by.
      const uint64_t at = std::max(*keyAtUs_, now);
      pc::QueueKeyPress(machine, pc::When{(at + 999) / 1000, false}, RecorderKey,
                        RecorderKeyHoldMs);
      keyQueued_ = true;
    }
    Take(machine);
  }

  void WaitUntil(pc::Machine& machine, uint64_t us) override {
    const uint64_t limit = (keyAtUs_ ? *keyAtUs_ : 0) + RunAfterKeyUs;
    if (us > limit) throw RunTooLong{};
    machine.clock().SleepUntil(us);
  }

  void Take(const pc::Machine& machine) {
    auto& shots = recording_.snapshots;
    if (!shots.empty() && shots.back().screen.Matches(machine)) return;
    shots.push_back(Snapshot{machine.Now(), render::ScreenSnapshot::Of(machine)});
  }

 private:
  Recording& recording_;
  std::optional<uint64_t> keyAtUs_;
  bool keyQueued_ = false;
};

}  // namespace

bool CaptureRun(std::optional<uint64_t> keyAtMs, Recording& recording, std::string& error) {
  recording = Recording{};
  pc::Machine machine(pc::Config{});
  CaptureHost host(keyAtMs, recording);
  machine.SetHost(&host);
  try {
    recording.exitCode = machine.Run();
  } catch (const RunTooLong&) {
    error = "the program did not end within 600 s of virtual time after the key";
    return false;
  } catch (const std::exception& fault) {
    error = std::string("the machine stopped: ") + fault.what();
    return false;
  }
  recording.endUs = machine.Now();
  host.Take(machine);
  return true;
}

}  // namespace record

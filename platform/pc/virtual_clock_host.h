// The host of a run on the virtual clock: time jumps to the end of each wait at once, a
// callback sees the screen at every wait (the program's frame boundary), and the run stops
// where the clock would pass a limit, so that a program no key ends comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/pc/machine.h"

namespace pc {

// Thrown through the program when the run stops before the program ends.
struct LimitReached {};

class VirtualClockHost : public Host {
 public:
  static constexpr uint64_t NoLimit = UINT64_MAX;
  using AtWait = std::function<void(Machine&, uint32_t /*microseconds*/)>;

  explicit VirtualClockHost(uint64_t limitUs = NoLimit, AtWait atWait = nullptr)
      : limitUs_(limitUs), atWait_(std::move(atWait)) {}

  void SetLimit(uint64_t limitUs) { limitUs_ = limitUs; }

  // Runs the program from `entry` on `machine` (this host in place): its exit code, or
  // nothing when the limit or Stop() came first. A fault of the machine passes through.
  std::optional<int> Run(Machine& machine, ProcessEntry entry);
  // From the callback: the run stops here, at this wait.
  [[noreturn]] static void Stop() { throw LimitReached{}; }

  void Frame(Machine& machine, uint32_t microseconds) override;
  // At the limit the clock stands there, so that the run's end has the limit's time.
  void WaitUntil(Machine& machine, uint64_t us) override;

 private:
  uint64_t limitUs_;
  AtWait atWait_;
};

}  // namespace pc

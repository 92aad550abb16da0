/*
 * Run turns the LimitReached that WaitUntil or Stop throws through the program into an empty
 * result; other exceptions pass on to the caller.
 */
#include "platform/pc/virtual_clock_host.h"

namespace pc {

std::optional<int> VirtualClockHost::Run(Machine& machine, ProcessEntry entry) {
  machine.SetHost(this);
  try {
    return machine.Run(entry);
  } catch (const LimitReached&) {
    return std::nullopt;
  }
}

void VirtualClockHost::Frame(Machine& machine, uint32_t microseconds) {
  if (atWait_) atWait_(machine, microseconds);
}

void VirtualClockHost::WaitUntil(Machine& machine, uint64_t us) {
  // A wait that ends exactly at the limit still completes.
  if (us > limitUs_) {
    machine.clock().SleepUntil(limitUs_);
    throw LimitReached{};
  }
  machine.clock().SleepUntil(us);
}

}  // namespace pc

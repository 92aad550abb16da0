/*
 * Counts microseconds from construction, by a stored counter or the steady clock, and takes waits
 * as absolute deadlines on that scale.
 */
#include "platform/pc/clock.h"

#include <thread>

namespace pc {

Clock::Clock(Kind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}

uint64_t Clock::Now() const {
  if (kind_ == Kind::Virtual) return virtualNow_;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void Clock::SleepUntil(uint64_t us) {
  if (kind_ == Kind::Virtual) {
    // A deadline already past changes nothing, so time never runs back: at 500, 300 leaves 500 and
    // 800 gives 800.
    if (us > virtualNow_) virtualNow_ = us;
    return;
  }
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(us));
}

}  // namespace pc

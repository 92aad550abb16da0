// Time as the program sees it, in microseconds since its process started: virtual (it moves
// only when the program waits, so a run is the same every time and takes no real time) or
// real (a monotonic clock; waiting sleeps).
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

class Clock {
 public:
  enum class Kind { Virtual, Real };
  explicit Clock(Kind kind = Kind::Virtual);
  Kind kind() const { return kind_; }
  uint64_t Now() const;
  // Returns when Now() has reached `us` (at once on the virtual clock, which jumps there).
  void SleepUntil(uint64_t us);

 private:
  Kind kind_;
  uint64_t virtualNow_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pc

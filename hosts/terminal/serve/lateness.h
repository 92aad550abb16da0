// How late the loop draws each viewer's frames against their moments, in 50 us steps up to a
// second (later ones in the last step), for the measurements (--report-lateness): fixed
// memory whatever the viewers and the run's length.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace serve {

class Lateness {
 public:
  static constexpr uint64_t StepUs = 50;
  static constexpr size_t Steps = 20000;

  void Add(uint64_t lateUs);
  // "frames N, late p50 A us, p99 B us, max C us".
  std::string Report() const;

 private:
  std::array<uint64_t, Steps> counts_{};
  uint64_t total_ = 0;
  uint64_t maxUs_ = 0;
};

}  // namespace serve

/*
 * Keeps lateness as a count for each fixed-width step, and finds a percentile by adding up the
 * counts from the earliest step until they pass the wanted rank.
 */
#include "hosts/terminal/serve/lateness.h"

#include <algorithm>

namespace serve {

void Lateness::Add(uint64_t lateUs) {
  ++counts_[std::min<uint64_t>(lateUs / StepUs, Steps - 1)];
  ++total_;
  maxUs_ = std::max(maxUs_, lateUs);
}

std::string Lateness::Report() const {
  auto quantile = [this](double q) -> uint64_t {
    // With 4 frames and q 0.5 the rank is 2, so the third smallest is reported.
    const auto wanted = static_cast<uint64_t>(q * static_cast<double>(total_));
    uint64_t seen = 0;
    for (size_t i = 0; i < Steps; ++i) {
      seen += counts_[i];
      // The step's upper edge: never less late than it was.
      if (seen > wanted) return std::min<uint64_t>((i + 1) * StepUs, maxUs_);
    }
    return maxUs_;
  };
  return "frames " + std::to_string(total_) + ", late p50 " + std::to_string(quantile(0.5)) +
         " us, p99 " + std::to_string(quantile(0.99)) + " us, max " + std::to_string(maxUs_) +
         " us";
}

}  // namespace serve

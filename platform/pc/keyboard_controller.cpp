#include "platform/pc/keyboard_controller.h"

#include <algorithm>

namespace pc {

void KeyboardController::QueueAt(uint64_t us, uint8_t byte) {
  // Bytes come in time order nearly always (a paste of a megabyte among them): at the end at
  // once, so that queueing stays linear in the bytes.
  if (byTime_.empty() || byTime_.back().at <= us) {
    byTime_.push_back(Pending{us, byte});
    return;
  }
  const auto at = std::upper_bound(byTime_.begin(), byTime_.end(), us,
                                   [](uint64_t t, const Pending& p) { return t < p.at; });
  byTime_.insert(at, Pending{us, byte});
}

void KeyboardController::QueueAtCall(uint64_t call, uint8_t byte) {
  if (byCall_.empty() || byCall_.back().at <= call) {
    byCall_.push_back(Pending{call, byte});
    return;
  }
  const auto at = std::upper_bound(byCall_.begin(), byCall_.end(), call,
                                   [](uint64_t c, const Pending& p) { return c < p.at; });
  byCall_.insert(at, Pending{call, byte});
}

bool KeyboardController::TakeDue(uint64_t now, uint64_t calls, uint8_t& byte) {
  const bool byCall = !byCall_.empty() && byCall_.front().at <= calls;
  const bool byTime = !byTime_.empty() && byTime_.front().at <= now;
  if (!byCall && !byTime) return false;
  std::deque<Pending>& queue = byCall ? byCall_ : byTime_;
  const Pending p = queue.front();
  queue.pop_front();
  port60_ = byte = p.byte;
  return true;
}

uint64_t KeyboardController::NextDue() const {
  return byTime_.empty() ? UINT64_MAX : byTime_.front().at;
}

}  // namespace pc

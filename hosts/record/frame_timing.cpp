#include "hosts/record/frame_timing.h"

#include <algorithm>

namespace record {

void FrameMerger::Add(const Image& image, uint32_t delay) {
  if (delay == 0) return;
  if (holding_ && image == held_) {
    heldDelay_ += delay;
    return;
  }
  if (holding_) Flush();
  held_ = image;
  heldDelay_ = delay;
  holding_ = true;
}

void FrameMerger::Extend(uint32_t delay) {
  if (holding_) heldDelay_ += delay;
}

void FrameMerger::Flush() {
  const uint64_t limit = out_.MaxDelay();
  while (heldDelay_ > 0) {
    const uint64_t part = std::min(heldDelay_, limit);
    out_.Write(held_, static_cast<uint32_t>(part));
    ++written_;
    heldDelay_ -= part;
  }
  holding_ = false;
}

void FrameMerger::Finish() {
  if (holding_) Flush();
  out_.Finish();
}

FrameTiming::FrameTiming(FrameMerger& out, uint64_t unitUs, uint64_t shortestUnits)
    : out_(out), unitUs_(unitUs), shortest_(std::max<uint64_t>(shortestUnits, 1)) {}

void FrameTiming::Emit(uint64_t until) {
  // The merger takes 32-bit delays; a longer stretch of one picture comes in pieces.
  uint64_t left = until - pendingStart_;
  while (left > 0) {
    const uint64_t part = std::min<uint64_t>(left, UINT32_MAX);
    out_.Add(pending_, static_cast<uint32_t>(part));
    left -= part;
  }
}

void FrameTiming::Add(const Image& image, uint64_t startUs) {
  const uint64_t at = OnGrid(startUs);
  if (hasPending_ && at >= pendingStart_ + shortest_) {
    Emit(at);
    emitted_ = true;
    pendingStart_ = at;
  } else if (!hasPending_) {
    pendingStart_ = at;
  }
  pending_ = image;
  hasPending_ = true;
}

void FrameTiming::End(uint64_t endUs) {
  if (!hasPending_) return;
  const uint64_t at = std::max(OnGrid(endUs), pendingStart_);
  // The last boundary cannot move, so a last frame that would be too short gives its time to
  // the one before it; when it is the only frame, it keeps what it has.
  if (at - pendingStart_ < shortest_ && emitted_) {
    out_.Extend(static_cast<uint32_t>(at - pendingStart_));
  } else {
    Emit(at);
  }
  hasPending_ = false;
}

}  // namespace record

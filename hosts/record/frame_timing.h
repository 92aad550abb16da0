// From pictures at moments to pictures with delays, in the unit a file format counts in.
//
// A format can only hold delays that are whole multiples of its unit (APNG here: 1 ms; GIF:
// 10 ms). Every frame boundary is put on the nearest unit from the start of the recording,
// not each delay rounded on its own, so the rounding error never adds up: the delays always
// sum to the whole duration, rounded once. A format may also want a shortest delay (browsers
// show a GIF delay of 0 or 1 hundredth as a tenth of a second); a boundary closer than that
// to the previous one is dropped, and the span goes to the later picture, the one that stays.
// Frames that do not change the picture only lengthen the frame before them.
#pragma once

#include <cstdint>

#include "hosts/record/indexed_image.h"

namespace record {

// A file format's frame writer. The first frame is the whole picture; every later one may
// store only what changed against the frame before it.
class FrameEncoder {
 public:
  virtual ~FrameEncoder() = default;
  // `delay` in the encoder's unit, at least 1 and at most MaxDelay().
  virtual void Write(const Image& image, uint32_t delay) = 0;
  virtual void Finish() = 0;
  virtual uint32_t MaxDelay() const { return 65535; }
};

// Holds one frame back so that the frames after it that show the same picture add their
// delay to it; a delay beyond the encoder's limit goes on in a repeated frame.
class FrameMerger {
 public:
  explicit FrameMerger(FrameEncoder& out) : out_(out) {}
  void Add(const Image& image, uint32_t delay);
  // More time for the frame held back (or, when there is none yet, nothing to show it on).
  void Extend(uint32_t delay);
  void Finish();
  uint64_t FramesWritten() const { return written_; }

 private:
  void Flush();
  FrameEncoder& out_;
  Image held_;
  uint64_t heldDelay_ = 0;
  bool holding_ = false;
  uint64_t written_ = 0;
};

// Pictures at moments (microseconds from the start of the recording, in order) to frames on
// the unit grid of an encoder.
class FrameTiming {
 public:
  FrameTiming(FrameMerger& out, uint64_t unitUs, uint64_t shortestUnits);
  void Add(const Image& image, uint64_t startUs);
  void End(uint64_t endUs);

 private:
  uint64_t OnGrid(uint64_t us) const { return (us + unitUs_ / 2) / unitUs_; }
  void Emit(uint64_t until);
  FrameMerger& out_;
  uint64_t unitUs_;
  uint64_t shortest_;
  Image pending_;
  uint64_t pendingStart_ = 0;  // in units
  bool hasPending_ = false;
  bool emitted_ = false;
};

}  // namespace record

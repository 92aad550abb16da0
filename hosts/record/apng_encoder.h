// Animated PNG on common/png's chunks (Debian's libpng has no APNG writer): IHDR and PLTE, acTL,
// the first frame as fcTL and IDAT (so a plain PNG reader shows it), then fcTL and fdAT per frame
// with only the changed rectangle, IEND. Delays are fractions with 1000 as the denominator, so 28
// ms and 10 ms are held exactly.
#pragma once

#include "common/files/output_file.h"
#include "common/png/deflater.h"
#include "common/png/png_chunks.h"
#include "hosts/record/frame_timing.h"
#include "render/palette.h"

namespace record {

class ApngEncoder final : public FrameEncoder {
 public:
  ApngEncoder(files::OutputFile& out, int width, int height, const render::Palette& palette);
  // `delay` in milliseconds.
  void Write(const Image& image, uint32_t delay) override;
  void Finish() override;
  uint32_t Frames() const { return frames_; }

 private:
  void WriteFrameControl(const Rect& rect, uint32_t delay);
  // IDAT for the first frame, fdAT (after its sequence number) for the rest.
  void WriteFrameData(const Image& image, const Rect& rect);
  void WriteChunk();
  files::OutputFile& out_;
  // zlib's best: a recording is made once and kept.
  png::Deflater deflater_{9, 9};
  png::Bytes lines_, chunk_;
  int width_, height_;
  Image previous_;
  uint32_t frames_ = 0;
  uint32_t sequence_ = 0;
  uint64_t actlOffset_ = 0;
};

// A single picture as a plain 16-colour PNG.
void WriteStillPng(files::OutputFile& out, const Image& image, const render::Palette& palette);

}  // namespace record

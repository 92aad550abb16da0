// Animated GIF through giflib: GIF89a, the VGA's sixteen colours as the global colour table,
// the NETSCAPE2.0 loop, then per frame a graphic control block (delay in hundredths, disposal
// "leave in place") and only the changed rectangle.
#pragma once

#include <gif_lib.h>

#include <vector>

#include "common/files/output_file.h"
#include "hosts/record/frame_timing.h"
#include "render/palette.h"

namespace record {

class GifEncoder final : public FrameEncoder {
 public:
  GifEncoder(files::OutputFile& out, int width, int height, const render::Palette& palette);
  ~GifEncoder() override;
  // `delay` in hundredths of a second.
  void Write(const Image& image, uint32_t delay) override;
  void Finish() override;
  uint32_t Frames() const { return frames_; }

 private:
  static int Output(GifFileType* gif, const GifByteType* data, int size);
  void Check(int result, const char* what);
  files::OutputFile& out_;
  GifFileType* gif_ = nullptr;
  int width_, height_;
  Image previous_;
  std::vector<GifPixelType> line_;
  uint32_t frames_ = 0;
};

}  // namespace record

#include "hosts/record/recording_file.h"

#include <memory>

#include "hosts/record/apng_encoder.h"
#include "hosts/record/cast_writer.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/gif_encoder.h"
#include "hosts/record/timeline.h"
#include "hosts/record/video_encoder.h"
#include "platform/vga_mode3.h"
#include "render/palette.h"

namespace record {

std::string StillProblem(const Recording& recording, const Options& options) {
  if (!options.stillAtMs) return "";
  const uint64_t start = RecordingStart(recording);
  const uint64_t end = RecordingEnd(recording);
  const uint64_t at = *options.stillAtMs * 1000;
  if (at >= start && at < end) return "";
  return "--still " + std::to_string(*options.stillAtMs) +
         " lies outside the recording, which runs from " + std::to_string(start / 1000) + " to " +
         std::to_string(end / 1000) + " ms";
}

uint64_t WriteRecording(files::OutputFile& out, const Recording& recording, const Options& options,
                        const render::Palette& palette,
                        const std::function<void(size_t, size_t)>& progress) {
  const int width = Mode3Columns * options.cellWidth * options.scale;
  const int height = PictureLines(options);
  if (options.format == Options::Format::Cast) return WriteCast(out, recording);
  if (options.stillAtMs) {
    Image picture;
    PictureAt(recording, *options.stillAtMs * 1000, options.cellWidth, options.scale, height,
              picture);
    WriteStillPng(out, picture, palette);
    return 1;
  }
  std::unique_ptr<FrameEncoder> encoder;
  uint64_t unitUs = 1000, shortest = 1;
  if (options.format == Options::Format::Png) {
    encoder = std::make_unique<ApngEncoder>(out, width, height, palette);
  } else if (options.format == Options::Format::Mp4 || options.format == Options::Format::Webm) {
    encoder = std::make_unique<VideoEncoder>(out, width, height, palette,
                                             options.format == Options::Format::Mp4
                                                 ? VideoEncoder::Codec::H264
                                                 : VideoEncoder::Codec::Vp9);
  } else {
    encoder = std::make_unique<GifEncoder>(out, width, height, palette);
    unitUs = 10000;
    shortest = 2;
  }
  FrameMerger merger(*encoder);
  FrameTiming timing(merger, unitUs, shortest);
  PlayRecording(recording, options.cellWidth, options.scale, height, timing, progress);
  merger.Finish();
  return merger.FramesWritten();
}

std::string RecordingLine(const std::string& name, const Recording& recording,
                          const Options& options, uint64_t frames, uint64_t bytes) {
  const uint64_t ms =
      options.stillAtMs ? 0 : (RecordingEnd(recording) - RecordingStart(recording)) / 1000;
  return name + ": " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + ", " +
         std::to_string(ms) + " ms, " + std::to_string(bytes) + " bytes";
}

}  // namespace record

/*
 * Turns the screens of a run into one output in one format. The constructor builds one of three
 * routes: a cast writer, a still picker, or a chain in which the player cuts screens into timed
 * pieces and passes them through the frame timing and the merger to an encoder. Take feeds
 * whichever route exists and End closes it. The first screen's time is kept, because a still is
 * written only if its moment proves to lie inside the recording. Recolouring stands in front of
 * other sinks and gives them all the same mapped screen.
 */
#include "hosts/record/recording_file.h"

#include "common/command_line/command_line.h"
#include "hosts/record/apng_encoder.h"
#include "hosts/record/gif_encoder.h"
#include "hosts/record/recording_colours.h"
#include "hosts/record/video_encoder.h"
#include "platform/vga_mode3.h"

namespace record {

bool StillInRecording(const RunSpan& span, const Options& options) {
  if (!options.stillAtMs) return true;
  // Microseconds, with the end excluded: a run from 0 to 5,000,000 is recorded until 7,000,000, so
  // 6999 ms is inside and 7000 ms is not.
  const uint64_t at = *options.stillAtMs * 1000;
  return at >= span.startUs && at < RecordingEnd(span.endUs);
}

void CheckStill(const RunSpan& span, const Options& options) {
  if (StillInRecording(span, options)) return;
  throw command_line::Refusal{"--still " + std::to_string(*options.stillAtMs) +
                              " lies outside the recording, which runs from " +
                              std::to_string(span.startUs / 1000) + " to " +
                              std::to_string(RecordingEnd(span.endUs) / 1000) + " ms"};
}

RecordingWriter::RecordingWriter(files::OutputFile& out, const Options& options,
                                 const render::Palette& palette)
    : out_(out), options_(options), palette_(palette) {
  const int width = Mode3Columns * options.cellWidth * options.scale;
  const int height = PictureLines(options);
  // The cast is tested first, so a still moment given with it builds no picker.
  if (options.format == Options::Format::Cast) {
    cast_ = std::make_unique<CastWriter>(out);
    return;
  }
  if (options.stillAtMs) {
    still_ = std::make_unique<StillPicker>(*options.stillAtMs * 1000);
    return;
  }
  uint64_t unitUs = 1000, shortest = 1;
  if (options.format == Options::Format::Png) {
    encoder_ = std::make_unique<ApngEncoder>(out, width, height, palette);
  } else if (options.format == Options::Format::Mp4 || options.format == Options::Format::Webm) {
    encoder_ = std::make_unique<VideoEncoder>(out, width, height, palette,
                                              options.format == Options::Format::Mp4
                                                  ? VideoEncoder::Codec::H264
                                                  : VideoEncoder::Codec::Vp9);
  } else {
    encoder_ = std::make_unique<GifEncoder>(out, width, height, palette);
    // GIF counts delays in hundredths of a second, so its unit is ten times the others'.
    unitUs = 10000;
    shortest = 2;
  }
  // Built from the encoder backwards, since each stage takes a reference to the next. The members
  // are declared in the same order, so the player is destroyed first and the encoder last.
  merger_ = std::make_unique<FrameMerger>(*encoder_);
  timing_ = std::make_unique<FrameTiming>(*merger_, unitUs, shortest);
  player_ = std::make_unique<Player>(options.cellWidth, options.scale, height, *timing_);
}

RecordingWriter::~RecordingWriter() = default;

void RecordingWriter::Take(const Snapshot& shot) {
  if (!started_) startUs_ = shot.us;
  started_ = true;
  if (cast_) cast_->Take(shot);
  if (still_) still_->Take(shot);
  if (player_) player_->Take(shot);
}

void RecordingWriter::End(uint64_t endUs) {
  if (cast_) cast_->End(endUs);
  if (player_) {
    player_->End(endUs);
    merger_->Finish();
  }
  // StillInRecording reads only the two times, so the span's last field can be 0.
  if (still_ && StillInRecording(RunSpan{startUs_, endUs, 0}, options_)) {
    Image picture;
    PictureAt(still_->shot(), *options_.stillAtMs * 1000, options_.cellWidth, options_.scale,
              PictureLines(options_), picture);
    WriteStillPng(out_, picture, palette_);
  }
}

uint64_t RecordingWriter::Frames() const {
  if (cast_) return cast_->Events();
  if (merger_) return merger_->FramesWritten();
  return 1;
}

void Recolouring::Take(const Snapshot& shot) {
  // The caller's screen stays as it was. The sinks get a reference to this one copy, which the
  // next Take overwrites, so a sink that needs the screen later must copy it.
  mapped_ = shot;
  MapColours(mapped_, palette_);
  for (ScreenSink* sink : sinks_) sink->Take(mapped_);
}

void Recolouring::End(uint64_t endUs) {
  for (ScreenSink* sink : sinks_) sink->End(endUs);
}

std::string RecordingLine(const std::string& name, const RunSpan& span, const Options& options,
                          uint64_t frames, uint64_t bytes) {
  const uint64_t ms = options.stillAtMs ? 0 : (RecordingEnd(span.endUs) - span.startUs) / 1000;
  return name + ": " + std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + ", " +
         std::to_string(ms) + " ms, " + std::to_string(bytes) + " bytes";
}

}  // namespace record

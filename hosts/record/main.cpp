// glowbug-record: the whole show on the software PC with the virtual clock, as an animated PNG
// or GIF whose frames are the program's frames with their true durations, or as a terminal
// cast of the same frames.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "common/command_line/command_line.h"
#include "common/files/output_file.h"
#include "common/files/standard_output.h"
#include "common/show/show_reader.h"
#include "hosts/record/apng_encoder.h"
#include "hosts/record/capture.h"
#include "hosts/record/cast_writer.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/gif_encoder.h"
#include "hosts/record/progress_bar.h"
#include "hosts/record/record_options.h"
#include "hosts/record/timeline.h"
#include "hosts/record/video_encoder.h"
#include "render/palette.h"

namespace {

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "glowbug-record: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-record");
  record::Options options;
  command_line::OptionParser parser = record::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  std::string error = record::CheckOptions(options);
  if (!error.empty()) return parser.Refuse(error);
  show::Show show;
  if (!show::LoadShow("glowbug-record", options.show, show)) return 1;

  const render::Palette& palette = render::DefaultPalette();
  const int height = record::PictureLines(options);
  record::RunSpan span;
  files::OutputFile out;
  uint64_t frames = 1;
  if (options.stillAtMs) {
    // The still is checked against the run before anything is written.
    const uint64_t at = *options.stillAtMs * 1000;
    record::StillPicker still(at);
    if (!record::CaptureRun(show, options.keyAtMs, still, span, error)) return Fail(error, 1);
    const uint64_t end = record::RecordingEnd(span.endUs);
    if (at < span.startUs || at >= end)
      return parser.Refuse("--still " + std::to_string(*options.stillAtMs) +
                           " lies outside the recording, which runs from " +
                           std::to_string(span.startUs / 1000) + " to " +
                           std::to_string(end / 1000) + " ms");
    if (!out.Open(options.output)) return Fail(out.Error(), 1);
    try {
      record::Image picture;
      record::PictureAt(still.shot(), at, options.cellWidth, options.scale, height, picture);
      record::WriteStillPng(out, picture, palette);
    } catch (const std::exception& fault) {
      out.Abandon();
      return Fail(options.output + ": " + fault.what(), 1);
    }
  } else {
    // Encoded as the run goes, so that the run's length costs no memory.
    if (!out.Open(options.output)) return Fail(out.Error(), 1);
    try {
      bool ran = false;
      record::ProgressBar bar(stderr, isatty(STDERR_FILENO) == 1);
      // How far the run has come to the key; the wipe and the credits after it are short.
      const auto progress = [&](uint64_t nowUs, uint64_t keyAtUs) {
        bar.Update(std::min(nowUs, keyAtUs) / 1000, keyAtUs / 1000);
      };
      if (options.format == record::Options::Format::Cast) {
        record::CastWriter cast(out);
        ran = record::CaptureRun(show, options.keyAtMs, cast, span, error, progress);
        frames = cast.Events();
      } else {
        const int width = Mode3Columns * options.cellWidth * options.scale;
        std::unique_ptr<record::FrameEncoder> encoder;
        uint64_t unitUs = 1000, shortest = 1;
        if (options.format == record::Options::Format::Png) {
          encoder = std::make_unique<record::ApngEncoder>(out, width, height, palette);
        } else if (options.format == record::Options::Format::Mp4 ||
                   options.format == record::Options::Format::Webm) {
          encoder = std::make_unique<record::VideoEncoder>(
              out, width, height, palette,
              options.format == record::Options::Format::Mp4 ? record::VideoEncoder::Codec::H264
                                                             : record::VideoEncoder::Codec::Vp9);
        } else {
          encoder = std::make_unique<record::GifEncoder>(out, width, height, palette);
          unitUs = 10000;
          shortest = 2;
        }
        record::FrameMerger merger(*encoder);
        record::FrameTiming timing(merger, unitUs, shortest);
        record::Player player(options.cellWidth, options.scale, height, timing);
        ran = record::CaptureRun(show, options.keyAtMs, player, span, error, progress);
        if (ran) merger.Finish();
        frames = merger.FramesWritten();
      }
      if (ran) bar.Update(1, 1);
      bar.Close();
      if (!ran) {
        out.Abandon();
        return Fail(error, 1);
      }
    } catch (const std::exception& fault) {
      out.Abandon();
      return Fail(options.output + ": " + fault.what(), 1);
    }
  }
  const uint64_t start = span.startUs, end = record::RecordingEnd(span.endUs);
  const uint64_t bytes = out.Position();
  if (!out.Commit()) return Fail(out.Error(), 1);
  // The line about the file goes beside it, never into it.
  std::fprintf(options.output == "-" ? stderr : stdout, "%s: %llu frame%s, %llu ms, %llu bytes\n",
               options.output.c_str(), static_cast<unsigned long long>(frames),
               frames == 1 ? "" : "s",
               static_cast<unsigned long long>(options.stillAtMs ? 0 : (end - start) / 1000),
               static_cast<unsigned long long>(bytes));
  return 0;
}

// glowbug-record: the whole show on the software PC with the virtual clock, as an animated PNG
// or GIF whose frames are the program's frames with their true durations, or as a terminal
// cast of the same frames.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "common/command_line/command_line.h"
#include "common/files/output_file.h"
#include "common/files/shown_name.h"
#include "common/files/standard_output.h"
#include "common/show/show_reader.h"
#include "hosts/record/apng_encoder.h"
#include "hosts/record/capture.h"
#include "hosts/record/cast_writer.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/gif_encoder.h"
#include "hosts/record/progress_bar.h"
#include "hosts/record/record_options.h"
#include "hosts/record/recording_colours.h"
#include "hosts/record/timeline.h"
#include "hosts/record/video_encoder.h"
#include "render/palette.h"

namespace {

// The name messages go under: the one this was started by, so that a recording glowbug-make
// starts says "glowbug-make:" as its other outputs do.
std::string Program = "glowbug-record";

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "%s: %s\n", Program.c_str(), files::ShownName(message).c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && std::filesystem::path(argv[0]).filename() == "glowbug-make")
    Program = "glowbug-make";
  files::CheckStandardOutputAtExit(Program.c_str());
  record::Options options;
  command_line::OptionParser parser = record::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  std::string error = record::CheckOptions(options);
  if (!error.empty()) return parser.Refuse(error);
  show::Show show;
  if (!show::LoadShow(Program.c_str(), options.show, show)) return 1;
  // The pictures have the show's letter spacing throughout, its credits' too.
  options.cellWidth = (show.look[0] & LookEightDots) != 0 ? 8 : 9;

  record::Recording recording;
  if (!record::CaptureRun(show, options.keyAtMs, recording, error)) return Fail(error, 1);
  const uint64_t start = record::RecordingStart(recording);
  const uint64_t end = record::RecordingEnd(recording);
  if (options.stillAtMs) {
    const uint64_t at = *options.stillAtMs * 1000;
    if (at < start || at >= end)
      return parser.Refuse("--still " + std::to_string(*options.stillAtMs) +
                           " lies outside the recording, which runs from " +
                           std::to_string(start / 1000) + " to " + std::to_string(end / 1000) +
                           " ms");
  }

  files::OutputFile out;
  if (!out.Open(options.output)) return Fail(out.Error(), 1);
  render::Palette palette;
  if (!record::ChooseRecordingColours(recording, palette) &&
      options.format != record::Options::Format::Cast)
    std::fprintf(stderr,
                 "glowbug-record: the show and its credits draw with more than 16 colours; the "
                 "others are the nearest of the show's own\n");
  const int width = Mode3Columns * options.cellWidth * options.scale;
  const int height = record::PictureLines(options);
  uint64_t frames = 1;
  try {
    if (options.format == record::Options::Format::Cast) {
      frames = record::WriteCast(out, recording);
    } else if (options.stillAtMs) {
      record::Image picture;
      record::PictureAt(recording, *options.stillAtMs * 1000, options.cellWidth, options.scale,
                        height, picture);
      record::WriteStillPng(out, picture, palette);
    } else {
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
      record::ProgressBar bar(stderr, isatty(STDERR_FILENO) == 1);
      record::PlayRecording(recording, options.cellWidth, options.scale, height, timing,
                            [&](size_t done, size_t total) { bar.Update(done, total); });
      merger.Finish();
      bar.Close();
      frames = merger.FramesWritten();
    }
  } catch (const std::exception& fault) {
    out.Abandon();
    return Fail(options.output + ": " + fault.what(), 1);
  }
  const uint64_t bytes = out.Position();
  if (!out.Commit()) return Fail(out.Error(), 1);
  // The line about the file goes beside it, never into it.
  if (!options.quiet)
    std::fprintf(options.output == "-" ? stderr : stdout, "%s: %llu frame%s, %llu ms, %llu bytes\n",
                 files::ShownName(options.output).c_str(), static_cast<unsigned long long>(frames),
                 frames == 1 ? "" : "s",
                 static_cast<unsigned long long>(options.stillAtMs ? 0 : (end - start) / 1000),
                 static_cast<unsigned long long>(bytes));
  return 0;
}

// A run written as the recordings the options name, each fed the screens as the run shows
// them: the one step glowbug-record and glowbug-make share, so that both write the same bytes
// for the same show and options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/files/output_file.h"
#include "hosts/record/capture.h"
#include "hosts/record/cast_writer.h"
#include "hosts/record/frame_timing.h"
#include "hosts/record/record_options.h"
#include "hosts/record/timeline.h"
#include "render/palette.h"

namespace record {

// Whether --still's moment lies inside the run (or none is given).
bool StillInRecording(const RunSpan& span, const Options& options);

// Throws command_line::Refusal when --still's moment lies outside the run.
void CheckStill(const RunSpan& span, const Options& options);

// One recording in `options.format` (a still PNG with `options.stillAtMs`) into `out`, its
// pictures in `palette` (the recording's, recording_colours.h), encoded as the screens come;
// the still is written at the end, when its moment lies inside the run. Throws what the
// encoders throw.
class RecordingWriter : public ScreenSink {
 public:
  RecordingWriter(files::OutputFile& out, const Options& options, const render::Palette& palette);
  ~RecordingWriter() override;
  void Take(const Snapshot& shot) override;
  void End(uint64_t endUs) override;
  // The frames written (the cast's events), once the run has ended.
  uint64_t Frames() const;

 private:
  files::OutputFile& out_;
  const Options& options_;
  const render::Palette& palette_;
  std::unique_ptr<FrameEncoder> encoder_;
  std::unique_ptr<FrameMerger> merger_;
  std::unique_ptr<FrameTiming> timing_;
  std::unique_ptr<Player> player_;
  std::unique_ptr<CastWriter> cast_;
  std::unique_ptr<StillPicker> still_;
  uint64_t startUs_ = 0;
  bool started_ = false;
};

// Hands every screen, its colours mapped into the recording's palette, to each of `sinks`.
class Recolouring : public ScreenSink {
 public:
  Recolouring(const render::Palette& palette, std::vector<ScreenSink*> sinks)
      : palette_(palette), sinks_(std::move(sinks)) {}
  void Take(const Snapshot& shot) override;
  void End(uint64_t endUs) override;

 private:
  const render::Palette& palette_;
  std::vector<ScreenSink*> sinks_;
  Snapshot mapped_;
};

// The line about a finished recording: "NAME: N frames, MS ms, BYTES bytes".
std::string RecordingLine(const std::string& name, const RunSpan& span, const Options& options,
                          uint64_t frames, uint64_t bytes);

}  // namespace record

// A captured run written as the recording the options name: the one step glowbug-record and
// glowbug-make share, so that both write the same bytes for the same show and options.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/files/output_file.h"
#include "hosts/record/capture.h"
#include "hosts/record/record_options.h"
#include "render/palette.h"

namespace record {

// The reason --still's moment lies outside the run ("" when it lies inside, or none is given).
std::string StillProblem(const Recording& recording, const Options& options);

// The recording in `options.format` (a still PNG with `options.stillAtMs`) into `out`, its
// pictures in `palette` (the recording's, ChooseRecordingColours); the
// frames written. `progress` hears (done, total) as the frames are encoded. Throws what the
// encoders throw.
uint64_t WriteRecording(files::OutputFile& out, const Recording& recording, const Options& options,
                        const render::Palette& palette,
                        const std::function<void(size_t, size_t)>& progress);

// The line about a finished recording: "NAME: N frames, MS ms, BYTES bytes".
std::string RecordingLine(const std::string& name, const Recording& recording,
                          const Options& options, uint64_t frames, uint64_t bytes);

}  // namespace record

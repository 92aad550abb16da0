// The command line of glowbug-record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line/option_parser.h"
#include "common/command_line/picture_shape_option.h"
#include "common/command_line/recording_options.h"
#include "common/command_line/show_files.h"

namespace record {

// The run's key, the pictures' shape and --still are the common options'
// (command_line::RecordingShape); the rest are the recorder's own.
struct Options : command_line::RecordingShape {
  enum class Format { Png, Gif, Cast, Mp4, Webm };
  Format format = Format::Png;
  std::string output;                // the file this recording is written to
  std::vector<std::string> outputs;  // every -o, in order
  std::string showData;  // --show-data: the show as one block (show_data.h), "-" standard input
  bool quiet = false;    // no line about the files at the end
  command_line::ShowFiles show;
};

// The parser of glowbug-record's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

// The recording a file's name asks for by its ending (any case): .png or .apng an animated
// PNG, .gif, .cast, .mp4, .webm; nothing for any other.
std::optional<Options::Format> FormatOfName(std::string_view name);

// After parsing: each output's own options (its name, its format from the name, --still for
// a .png only, the shape for pictures only); command_line::Refusal when the options do not go
// together.
std::vector<Options> CheckOptions(const Options& options);

// The recording's height in pixels: 400 lines at the scale, stretched to 4:3 unless `--aspect
// dots`.
int PictureLines(const Options& options);

}  // namespace record

// The command line of glowbug-record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/command_line/option_parser.h"
#include "common/command_line/picture_shape_option.h"
#include "common/command_line/show_files.h"

namespace record {

// The longest run a recording takes: every snapshot is kept in memory until it is encoded.
constexpr uint64_t MaxKeyAtMs = 600000;
constexpr int MaxScale = 8;

struct Options {
  enum class Format { Png, Gif, Cast, Mp4, Webm };
  std::optional<uint64_t> keyAtMs;
  std::optional<uint64_t> stillAtMs;
  int cellWidth = 9;  // the show's, once it is read
  int scale = 1;
  std::optional<command_line::Aspect> aspect;  // not given: 4:3
  Format format = Format::Png;
  std::string output;
  bool quiet = false;  // no line about the file at the end
  command_line::ShowFiles show;
};

// The parser of glowbug-record's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

// After parsing: the format from the output's name, or the reason the options do not go
// together ("" when they do).
std::string CheckOptions(Options& options);

// The recording's height in pixels: 400 lines at the scale, stretched to 4:3 unless `--aspect
// dots`.
int PictureLines(const Options& options);

}  // namespace record

// The options that shape a recording of the show (--key-at, --scale, --aspect, --still):
// glowbug-record's, which glowbug-make takes too and hands on to it. The letter spacing is the
// show's own (--cells, a show option), which the pictures follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line/option_parser.h"
#include "common/command_line/picture_shape_option.h"

namespace command_line {

// The latest moment a recording's key goes down: ten minutes on the virtual clock.
constexpr uint64_t MostKeyAtMs = 600000;
constexpr int MostScale = 8;

struct RecordingShape {
  std::optional<uint64_t> keyAtMs;
  std::optional<uint64_t> stillAtMs;
  int cellWidth = 9;  // the show's, once it is read
  int scale = 1;
  std::optional<Aspect> aspect;  // not given: 4:3
};

void AddRecordingOptions(OptionParser& parser, RecordingShape& shape);

// The options again, as glowbug-record's command line takes them (only those given).
std::vector<std::string> RecordingArguments(const RecordingShape& shape);

// Whether --scale or --aspect is given: what only pictures take (the show's --cells too).
bool Shaped(const RecordingShape& shape);

}  // namespace command_line

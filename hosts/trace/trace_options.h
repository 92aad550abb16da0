// The command line of glowbug-trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "platform/pc/key_gestures.h"
#include "platform/pc/machine.h"

namespace trace {

struct ScriptedInput {
  enum Kind { Key, Type, CtrlBreak, CtrlC } kind = Key;
  pc::When when;
  uint16_t code = 0;
  uint64_t holdMs = 100;
  std::string text;
};

struct Options {
  pc::Config config;
  uint64_t limitMs = 600000;
  bool vram = false;
  std::vector<ScriptedInput> inputs;
  command_line::ShowFiles show;  // the show's own parts; none: the built-in show
};

// The parser of glowbug-trace's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

}  // namespace trace

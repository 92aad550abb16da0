// The command line of glowbug-trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  bool help = false;
  bool version = false;
  std::vector<ScriptedInput> inputs;
};

extern const char* const Usage;

// False, with a one-line reason in `error`, for anything it cannot take.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace trace

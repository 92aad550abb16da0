// The command line of glowbug-window.
#pragma once

#include <string>

namespace window {

struct Options {
  bool help = false;
  bool version = false;
};

extern const char* const Usage;

// False, with a one-line reason in `error`, for anything it cannot take.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace window

// The command line of glowbug: one branch of ParseOptions for each option, with
// "--name=value" split at the equals sign before the branches see it.
#pragma once

#include <string>

#include "hosts/terminal/output/picture/graphics_detect.h"

namespace terminal {

struct Options {
  bool help = false;
  bool version = false;
  GraphicsMode graphics = GraphicsMode::Auto;
  bool verbose = false;
};

extern const char* const Usage;

// False, with a one-line reason in `error`, for anything it cannot take.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace terminal

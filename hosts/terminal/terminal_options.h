// The command line of glowbug.
#pragma once

#include <string>

#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "hosts/terminal/output/picture/graphics_detect.h"

namespace terminal {

struct Options {
  GraphicsMode graphics = GraphicsMode::Auto;
  bool verbose = false;
  // A BBS door: on the connection on standard input and output, or the one a DOOR32.SYS
  // drop file names.
  bool door = false;
  std::string dropFile;
  command_line::ShowFiles show;
};

// The parser of glowbug's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

}  // namespace terminal

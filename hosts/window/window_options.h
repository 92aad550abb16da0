// The command line of glowbug-window.
#pragma once

#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"

namespace window {

struct Options {
  command_line::ShowFiles show;
};

// The parser of glowbug-window's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

}  // namespace window

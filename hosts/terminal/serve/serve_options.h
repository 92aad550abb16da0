// The command line of glowbug-serve.
#pragma once

#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "hosts/terminal/serve/server.h"

namespace serve {

struct Options {
  ServeSetup setup{.telnet = "127.0.0.1:2323", .limits = {}};
  command_line::ShowFiles show;
};

command_line::OptionParser OptionParser(Options& options);

}  // namespace serve

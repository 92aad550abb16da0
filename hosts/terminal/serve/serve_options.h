// The command line of glowbug-serve.
#pragma once

#include <string>

#include "common/command_line/option_parser.h"
#include "common/command_line/show_files.h"
#include "hosts/terminal/serve/server.h"

namespace serve {

struct Options {
  ServeSetup setup;
  // Naming one protocol serves that one alone; naming none serves both on their defaults.
  bool telnetNamed = false, sshNamed = false;
  command_line::ShowFiles show;
};

command_line::OptionParser OptionParser(Options& options);

constexpr const char* DefaultTelnet = "127.0.0.1:2323";
constexpr const char* DefaultSsh = "127.0.0.1:2222";
// After the parse: the protocols served, and the state folder ($XDG_STATE_HOME/glowbug-serve,
// or ~/.local/state/glowbug-serve) made where it is missing. False, with a reason, if it
// cannot be.
bool Settle(Options& options, std::string& error);

}  // namespace serve

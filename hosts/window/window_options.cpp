#include "hosts/window/window_options.h"

#include <string_view>

namespace window {

const char* const Usage =
    "usage: glowbug-window [--help] [--version]\n"
    "Plays Glowbug in a window at its real pace, drawn dot for dot as a VGA draws text mode 3\n"
    "(720x400 on a 4:3 monitor, in whole steps of 720x540 where they fit), the keyboard\n"
    "reaching the program as a PC keyboard. A key ends the scrolling banner; after the credits\n"
    "a key or closing the window ends it. F11 or Alt+Enter toggles the full screen.\n"
    "The show goes to the window, messages to standard error; nothing to standard output.\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "Exit codes: the program's (0 at its end, 255 after Ctrl-C); 1 no window can be opened;\n"
    "2 a bad option; 70 a fault of the software PC; 130 the window closed during the show.\n";

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    } else {
      error = "no arguments besides options, not '" + std::string(arg) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace window

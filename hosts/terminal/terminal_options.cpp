#include "hosts/terminal/terminal_options.h"

#include <string_view>

namespace terminal {

const char* const Usage =
    "usage: glowbug [--graphics=auto|console|kitty|sixel|text] [--verbose] [--help]\n"
    "               [--version]\n"
    "Plays Glowbug in the terminal it is started from (80x25 or more): the program on a\n"
    "software PC at its real pace, its text screen drawn with the terminal's characters and\n"
    "colours, the keys typed reaching it as a PC keyboard's. A key ends the scrolling banner.\n"
    "The show goes to the controlling terminal (/dev/tty), messages to standard error;\n"
    "nothing is written to standard output.\n"
    "  --graphics=MODE  auto (the default): the VGA's own picture, dot for dot, through\n"
    "               the kitty graphics protocol or sixel where the terminal answers that it\n"
    "               draws them and the picture fits, text elsewhere and inside tmux or\n"
    "               screen; on a Linux virtual console the program's own character set\n"
    "               and the VGA's colours loaded into the console; console: that, or\n"
    "               exit 1 elsewhere; kitty, sixel: that one if the terminal's size in\n"
    "               pixels is known; text: always the terminal's characters\n"
    "  --verbose    after the show, what the terminal answered and which output was\n"
    "               chosen and why, on standard error\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "Environment: a locale whose character set is not UTF-8 gets 7-bit characters only\n"
    "(the terminal's line drawing for the shades, spaces in colour for the blocks);\n"
    "NO_COLOR gets the terminal's own colours with bold, dim and reverse; COLORTERM and\n"
    "TERM's terminfo entry tell the colours the terminal has.\n"
    "Exit codes: the program's (0 at its end, 255 after Ctrl-C); 1 without a terminal, on\n"
    "one that cannot place its cursor, or when the terminal goes away; 2 a bad option; 70 a\n"
    "fault of the software PC. A signal that ends processes ends it once the terminal is\n"
    "restored (the shell reports 128+N for signal N).\n";

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The part after '=', for the options that take a value.
    std::string_view value;
    bool hasValue = false;
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      const size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    if (hasValue && (arg == "--help" || arg == "--version")) {
      error = "'" + std::string(argv[i]) + "': " + std::string(arg) + " takes no value";
      return false;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--graphics") {
      if (!hasValue || !GraphicsModeFromName(value, options.graphics)) {
        error = "'" + std::string(argv[i]) + "': --graphics takes one of " + GraphicsModeList();
        return false;
      }
    } else if (arg == "--verbose" && !hasValue) {
      options.verbose = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    } else {
      error = "no arguments besides options, not '" + std::string(arg) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace terminal

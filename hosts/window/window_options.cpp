/*
 * Builds the command line parser for the window program, with its help texts and the options that
 * fill in the show settings.
 */
#include "hosts/window/window_options.h"

namespace window {

command_line::OptionParser OptionParser(Options& options) {
  // Three arguments: name, usage and exit codes. Adjacent literals join into one, so the comma
  // after the standard output line is what separates the last two.
  command_line::OptionParser parser(
      "glowbug-window",
      "usage: glowbug-window [options]\n"
      "Plays Glowbug in a window at its real pace, drawn dot for dot as a VGA draws text mode 3\n"
      "(720x400 on a 4:3 monitor, in whole steps of 720x540 where they fit), the keyboard\n"
      "reaching the program as a PC keyboard. A key ends the scrolling banner; after the credits\n"
      "a key or closing the window ends it. F11 or Alt+Enter toggles the full screen.\n"
      "The show goes to the window, messages to standard error; nothing to standard output.\n",
      "Exit codes: the program's (0 at its end, 255 after Ctrl-C); 1 no window can be opened;\n"
      "2 a bad option; 70 a fault of the software PC; 130 the window closed during the show.\n");
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

}  // namespace window

/*
 * Builds the table that turns glowbug's command line into an Options. Each entry pairs an option's
 * help text with the place its result goes: a plain switch is given its bool, while an option with
 * a value has a callback that stores the value and returns an error text, empty when the value is
 * taken. Nothing is opened or started here, so the values are only recorded for later use.
 */
#include "hosts/terminal/terminal_options.h"

#include <string_view>

namespace terminal {

// The callbacks hold `options` by reference and the parser is returned with them inside, so
// `options` must outlive the parser and stay at the same address.
command_line::OptionParser OptionParser(Options& options) {
  command_line::OptionParser parser(
      "glowbug",
      "usage: glowbug [options]\n"
      "Plays Glowbug in the terminal it is started from (80x25 or more): the program on a\n"
      "software PC at its real pace, its text screen drawn with the terminal's characters and\n"
      "colours, the keys typed reaching it as a PC keyboard's. A key ends the scrolling banner.\n"
      "The show goes to the controlling terminal (/dev/tty), messages to standard error;\n"
      "nothing is written to standard output.\n",
      "Environment: a locale whose character set is not UTF-8 gets 7-bit characters only\n"
      "(the terminal's line drawing for the shades, spaces in colour for the blocks);\n"
      "NO_COLOR gets the terminal's own colours with bold, dim and reverse; COLORTERM and\n"
      "TERM's terminfo entry tell the colours the terminal has.\n"
      "Exit codes: the program's (0 at its end, 255 after Ctrl-C); 1 without a terminal, on\n"
      "one that cannot place its cursor, when the terminal goes away, or when a Linux console\n"
      "refuses its own font back (standard error says what it kept); 2 a bad option; 70 a\n"
      "fault of the software PC. A signal that ends processes ends it once the terminal is\n"
      "restored (the shell reports 128+N for signal N); SIGINT reaches the program as\n"
      "Ctrl-Break, but while the show waits for an 80x25 terminal, SIGINT or Ctrl-C ends it\n"
      "as SIGINT (130).\n");
  parser.Add({"graphics", 0, "MODE",
              "auto (the default): the VGA's own picture, dot for dot, through the kitty "
              "graphics protocol or sixel where the terminal answers that it draws them and the "
              "picture fits, text elsewhere and inside tmux or screen; on a Linux virtual "
              "console the program's own character set and the VGA's colours loaded into the "
              "console; in CTerm (SyncTERM), told by its answer or by TERM=syncterm when nothing "
              "answers, the program's own character sets loaded into its font slots; console: "
              "that, or exit 1 elsewhere; kitty, sixel: that one if the terminal's size in "
              "pixels is known; cterm: CTerm's; text: always the terminal's characters",
              [&options](std::string_view value) {
                // The name is looked up and the mode stored in one call. The list in the refusal
                // comes from GraphicsModeList, but the help text above spells the modes out by
                // hand and must be kept in step.
                if (GraphicsModeFromName(value, options.graphics)) return std::string();
                return "--graphics takes one of " + GraphicsModeList() + ", not '" +
                       std::string(value) + "'";
              }});
  parser.Flag("verbose", 0,
              "after the show, what the terminal answered and which output was chosen and why, "
              "on standard error",
              options.verbose);
  parser.Flag("door", 0,
              "run as a BBS door, on the connection standard input and output are (a socket, "
              "or a terminal that need not be the controlling one); the connection stays open "
              "at the end",
              options.door);
  parser.Add({"dropfile", 0, "FILE",
              "run as a BBS door on the connection a DOOR32.SYS drop file names (its handle, "
              "or standard input for the local console); exit 1 if the file is not one or the "
              "caller has no ANSI",
              [&options](std::string_view value) {
                // Copied into a string of its own, since the view does not own the characters. A
                // file that is missing or malformed is not noticed here.
                options.dropFile = std::string(value);
                // A drop file implies door mode: `--dropfile F` alone leaves door true and
                // dropFile "F", while `--door` alone leaves dropFile empty.
                options.door = true;
                return std::string();
              }});
  command_line::AddShowFileOptions(parser, options.show);
  return parser;
}

}  // namespace terminal

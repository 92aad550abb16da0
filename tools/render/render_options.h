// The command line of glowbug-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line/latest_moment.h"
#include "common/command_line/option_parser.h"
#include "common/command_line/picture_shape_option.h"
#include "common/command_line/show_files.h"

namespace render_tool {

// The latest moment --screen and --key take, as glowbug-record's and the page's: the program
// runs to it on the virtual clock, and the band without a key never ends.
constexpr uint64_t MostScreenMs = command_line::LatestMomentMs;
// The largest picture written, 2^30 dots (32768 x 32768). The picture goes out a line at a
// time, so the bound is on the time a PNG takes, not on memory: the program's 100-line logo at
// scale 16 is 294 912 000 dots, a 1000 x 1000 drawing at scale 16 would be 36 864 000 000.
constexpr uint64_t MostPictureDots = uint64_t{1} << 30;

struct KeyAt {
  uint64_t atMs;
  uint16_t code;  // make code, E0h-prefixed keys with E0h in the high byte
};

struct Options {
  enum class Source { File, Screen } source = Source::File;
  std::string input;      // the art or font file
  uint64_t screenMs = 0;  // Source::Screen: the virtual time
  std::vector<KeyAt> keys;
  std::string romFont;  // Source::Screen: the adapter's glyphs at power-on, .f16; empty: TextFont
  std::string output;
  int scale = 1;
  std::optional<command_line::Aspect> aspect;  // not given: 4:3 for --screen, dots for a FILE
  bool blinkOff = false;                       // draw blinking cells in their off phase
  command_line::ShowFiles show;                // Source::Screen: the show's own parts
};

// The parser of glowbug-render's options, filling `options`.
command_line::OptionParser OptionParser(Options& options);

// After parsing: throws command_line::Refusal when the options do not go together.
void CheckOptions(const Options& options);

// The aspect the picture is written in: as given, else 4:3 for the program's screen (a picture
// for people) and dots for a file (where the dots are compared, with ansilove's or the
// drawing's own).
command_line::Aspect PictureAspect(const Options& options);

// The output's height for a picture of `height` lines of `cellWidth`-dot cells.
int PictureLines(const Options& options, int height, int cellWidth);

// Throws command_line::Refusal for an output named for another format or leading to an input.
void CheckOutputName(const Options& options);

}  // namespace render_tool

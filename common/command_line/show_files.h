// The options that name a show's own parts in place of the built-in ones: the logo, the
// banner, the character set, the credits, the banner's rows, or a show file naming them
// (paths in it relative to the file). Only the names are kept here; reading the files is
// the loader's.
#pragma once

#include <string>

#include "common/command_line/option_parser.h"

namespace command_line {

constexpr int MostBannerRows = 3;

// How the show treats attribute bit 7: as its drawings' SAUCE asks, as bright backgrounds
// (--ice) or as blinking (--blink).
enum class Bit7 { AsDrawn, Ice, Blink };

struct ShowFiles {
  std::string logo, banner, font, credits, show;
  int rows = 0;  // 0: the built-in
  Bit7 bit7 = Bit7::AsDrawn;
  int cells = 0;  // --cells: 8 or 9 dots a cell; 0: as the logo's SAUCE asks (9 without)
};

// --logo FILE, --banner FILE, --font FILE, --credits FILE, --rows N (1 to 3), --show FILE,
// --ice, --blink and --cells 8|9, into `files`.
void AddShowFileOptions(OptionParser& parser, ShowFiles& files);

}  // namespace command_line

// The options that name a show's own parts in place of the built-in ones: the logo, the
// banner, the character set, the credits, the banner's rows, or a show file naming them
// (paths in it relative to the file). Only the names are kept here; reading the files is
// the loader's.
#pragma once

#include <string>

#include "common/command_line/option_parser.h"

namespace command_line {

constexpr int MostBannerRows = 3;

struct ShowFiles {
  std::string logo, banner, font, credits, show;
  int rows = 0;                // 0: the built-in
  bool transliterate = false;  // credits' characters outside code page 437 by their stand-ins
};

// --logo FILE, --banner FILE, --font FILE, --credits FILE, --rows N (1 to 3) and
// --show FILE, --transliterate, into `files`.
void AddShowFileOptions(OptionParser& parser, ShowFiles& files);

}  // namespace command_line

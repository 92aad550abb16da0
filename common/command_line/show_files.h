// The options that name a show's own parts in place of the built-in ones: the logo, the
// banner (drawn, or typed in a TheDraw font), the character set, the credits, the banner's
// rows, or a show file naming them
// (paths in it relative to the file). Only the names are kept here; reading the files is
// the loader's.
#pragma once

#include <optional>
#include <string>

#include "assets/show_shape.h"
#include "common/command_line/option_parser.h"

namespace command_line {

// A --banner-colour value: an attribute byte 0-255 (foreground + 16 x background), in decimal
// or as 0xNN; -1 when it is none.
int ParseBannerColour(std::string_view value);

struct LogoAt {
  int column = 0, row = 0;
};

// How the show treats attribute bit 7: as its drawings' SAUCE asks, as bright backgrounds
// (--ice) or as blinking (--blink).
enum class Bit7 { AsDrawn, Ice, Blink };

struct ShowFiles {
  std::string logo, banner, font, credits, show;
  int rows = 0;               // 0: the built-in
  bool allowOutside = false;  // a show file may name files outside its folder
  // A typed banner: its text, the .tdf it is drawn in (empty: the shipped one), and the
  // attribute of a block or outline font's letters (-1: white on black).
  std::string bannerText{}, bannerFont{};
  int bannerColour = -1;
  // Which part of a drawing the show takes: the logo's 80x25 window from its top left cell,
  // the banner's first row (unset: 0, the top left); the width of a .bin or an .ans whose
  // SAUCE gives none (0: the editors' 160 and 80).
  std::optional<LogoAt> logoAt;
  std::optional<int> bannerAt;
  int columns = 0;
  Bit7 bit7 = Bit7::AsDrawn;
  int cells = 0;  // --cells: 8 or 9 dots a cell; 0: as the logo's SAUCE asks (9 without)
  bool transliterate = false;  // credits' characters outside code page 437 by their stand-ins
};

// Parses "COLUMN,ROW", two whole numbers of 0 to 65535.
bool ParseLogoAt(std::string_view text, LogoAt& at);

// --logo FILE, --banner FILE, --banner-text TEXT, --banner-font FILE, --banner-colour N,
// --font FILE, --credits FILE, --rows N (1 to 3), --logo-at COLUMN,ROW, --banner-at ROW,
// --columns N, --show FILE, --allow-outside, --ice, --blink, --cells 8|9 and --transliterate,
// into `files`.
void AddShowFileOptions(OptionParser& parser, ShowFiles& files);

}  // namespace command_line

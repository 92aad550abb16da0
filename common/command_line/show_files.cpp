/*
 * Registers on an OptionParser the options that name the parts of a show and say how they are
 * read. Registering reads no arguments: each option carries a taker that runs when the parser
 * meets it, checks the value, writes it into the one shared ShowFiles and returns an empty string,
 * or returns the reason for a refusal. The takers hold references to that ShowFiles, so it must
 * outlive the parsing. Only the text of the values is judged here; no file is opened.
 */
#include "common/command_line/show_files.h"

#include <utility>

#include "common/artfiles/art_limits.h"
#include "common/command_line/parse_number.h"

namespace command_line {

// Returns 0 to 255, or -1 for anything else, which leaves one int to carry both the colour and the
// failure. "0x1F" is read as "1F" in base 16 and gives 31.
int ParseBannerColour(std::string_view value) {
  int colour = -1;
  // A bare "0x" is too short to count as hexadecimal; read as decimal it stops at the x and is
  // refused.
  const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  if (!ParseNumber(hex ? value.substr(2) : value, colour, hex ? 16 : 10) || colour < 0 ||
      colour > 255)
    return -1;
  return colour;
}

// "12,5" gives column 12 and row 5. The column is written before the row is looked at, so after a
// false return `at` may be half filled and must not be used.
bool ParseLogoAt(std::string_view text, LogoAt& at) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  // ParseNumber takes nothing after the number, so a second comma, or a space beside the first,
  // makes the whole value fail. The range tests come after each parse because the numbers are
  // signed and "-1" parses.
  return ParseNumber(text.substr(0, comma), at.column) && at.column >= 0 && at.column <= 65535 &&
         ParseNumber(text.substr(comma + 1), at.row) && at.row >= 0 && at.row <= 65535;
}

// The same lines in the help of every tool that plays or makes a show; glowbug-make's manual
// page tells each part's rules in full.
void AddShowFileOptions(OptionParser& parser, ShowFiles& files) {
  // Standard input can be read once: a second part naming it would find it drained.
  auto path = [&parser, &files](const char* name, const char* help, std::string& into) {
    // `name` is kept as a bare pointer, which works because the callers below pass string
    // literals. `into` is the field of `files` that this option fills.
    parser.Add({name, 0, "FILE", help, [name, &into, &files](std::string_view value) {
                  if (value.empty()) return "--" + std::string(name) + " needs a file name";
                  if (value == "-") {
                    // Built anew each time a value is taken, so it sees what the options before
                    // this one have stored. The option's own field is passed over: giving the same
                    // option twice with - is no clash.
                    const std::pair<const char*, const std::string*> others[] = {
                        {"logo", &files.logo},
                        {"banner", &files.banner},
                        {"font", &files.font},
                        {"credits", &files.credits},
                        {"show", &files.show}};
                    for (const auto& [other, named] : others)
                      if (named != &into && *named == "-")
                        return "--" + std::string(name) + " - and --" + other +
                               " - both name standard input, which is read once";
                  }
                  into = value;
                  return std::string();
                }});
  };
  path("logo",
       "the logo: an 80x25 window of a drawing, .xb, .bin, .ans, .adf, .idf, .pcb or .tnd, "
       "blank cells where it is smaller (an .xb's, .adf's or .idf's font is the title set "
       "unless --font names one)",
       files.logo);
  parser.Add({"logo-at", 0, "COLUMN,ROW",
              "the logo's cell at the window's top left, counted from 0 (default 0,0)",
              [&files](std::string_view value) {
                // A local takes the half-filled result of a failed parse, so files.logoAt changes
                // only once both numbers are good.
                LogoAt at;
                if (!ParseLogoAt(value, at))
                  return "--logo-at takes COLUMN,ROW, two numbers from 0, not '" +
                         std::string(value) + "'";
                files.logoAt = at;
                return std::string();
              }});
  path("banner",
       "the banner: --rows rows of a drawing at most 320, 480 or 960 cells long for 3, 2 or 1 "
       "rows",
       files.banner);
  parser.Add({"banner-at", 0, "ROW",
              "the banner's first row in a taller drawing, counted from 0 (default 0)",
              [&files](std::string_view value) {
                int row = 0;
                // Row 0 is the first, and the limit is the largest 16-bit number, as for
                // --logo-at. Whether the drawing has such a row cannot be known yet.
                if (!ParseNumber(value, row) || row < 0 || row > 65535)
                  return "--banner-at takes a row number from 0, not '" + std::string(value) + "'";
                files.bannerAt = row;
                return std::string();
              }});
  parser.Add({"columns", 0, "N",
              "the width of a .bin or .ans whose SAUCE record gives none (default 160 and 80)",
              [&files](std::string_view value) {
                int columns = 0;
                // The limit and the number in the message both come from MostColumns, so they
                // change together.
                if (!ParseNumber(value, columns) || columns < 1 ||
                    columns > static_cast<int>(artfiles::MostColumns))
                  return "--columns takes 1 to " + std::to_string(artfiles::MostColumns) +
                         ", not '" + std::string(value) + "'";
                files.columns = columns;
                return std::string();
              }});
  parser.Add({"banner-text", 0, "TEXT",
              "the banner typed: TEXT drawn in --banner-font's letters, the built-in banner "
              "font's if none",
              [&files](std::string_view value) {
                // An empty text is refused, so an empty bannerText is never something the user
                // typed.
                if (value.empty()) return std::string("--banner-text needs a text");
                files.bannerText = value;
                return std::string();
              }});
  path("banner-font", "the TheDraw font (.tdf: block, colour or outline) --banner-text is drawn in",
       files.bannerFont);
  parser.Add({"banner-colour", 0, "N",
              "the attribute of a block or outline font's letters, 0-255 or 0xNN "
              "(foreground + 16 x background; default 15, white on black)",
              [&files](std::string_view value) {
                // Stored first and tested after, so a refused value leaves -1 in the field. Yellow
                // on blue would be 14 + 16 x 1 = 30, typed as 30 or 0x1E.
                files.bannerColour = ParseBannerColour(value);
                if (files.bannerColour < 0)
                  return "--banner-colour takes 0 to 255 or 0x00 to 0xFF, not '" +
                         std::string(value) + "'";
                return std::string();
              }});
  path("font",
       "the title character set: .f16, PSF1 or PSF2 of 8x16 glyphs (through its Unicode "
       "table), or an .xb's, .adf's or .idf's font",
       files.font);
  path("credits", "up to four lines of UTF-8, each at most 79 characters of code page 437",
       files.credits);
  parser.Add(
      {"rows", 0, "N", "the band's rows, 1, 2 or 3 (default 3)", [&files](std::string_view value) {
         int rows = 0;
         // IsScrollRowCount decides which counts are taken; the help and the message list them by
         // hand and have to follow it.
         if (!ParseNumber(value, rows) || !IsScrollRowCount(rows))
           return "--rows takes 1, 2 or 3, not '" + std::string(value) + "'";
         files.rows = rows;
         return std::string();
       }});
  // The empty value name makes this an option without a value, so the taker ignores its argument.
  parser.Add({"transliterate", 0, "",
              "the credits' characters code page 437 lacks by their plain stand-ins (\"(c)\" for "
              "a copyright sign, \" for typographic quotes, - for dashes...), said once",
              [&files](std::string_view) {
                files.transliterate = true;
                return std::string();
              }});
  path("show",
       "a show file of NAME = VALUE lines naming the parts, paths relative to it; options "
       "beside it win",
       files.show);
  parser.Flag("allow-outside", 0,
              "let the show file name files outside its own folder (absolute paths, '..', "
              "symbolic links leading out)",
              files.allowOutside);
  // Makes --ice and --blink from one taker that differs only in the value it stores. Repeating the
  // same option is accepted; the opposite one is refused whichever came first, because the field
  // then holds neither AsDrawn nor the new value.
  const auto bit7 = [&parser, &files](const char* name, const char* help, Bit7 value) {
    parser.Add({name, 0, "", help, [&files, value](std::string_view) {
                  if (files.bit7 != Bit7::AsDrawn && files.bit7 != value)
                    return std::string("--ice and --blink cannot both be given");
                  files.bit7 = value;
                  return std::string();
                }});
  };
  bit7("ice",
       "iCE colours: attribute bit 7 a bright background, the VGA's blink off for the show "
       "(default: as the drawings' SAUCE asks)",
       Bit7::Ice);
  bit7("blink", "attribute bit 7 blinks, whatever the drawings' SAUCE asks", Bit7::Blink);
  parser.Add({"cells", 0, "8|9",
              "letter spacing: 8-dot cells (640x400) or the VGA's 9 (720x400) for the show and "
              "its pictures (default: the logo's SAUCE, else 9; an art FILE's for glowbug-render)",
              [&files](std::string_view value) {
                // Compared as text, so "08" or "9 " is refused although it looks like a number.
                if (value != "8" && value != "9")
                  return "--cells is 8 or 9, not '" + std::string(value) + "'";
                files.cells = value == "8" ? 8 : 9;
                return std::string();
              }});
}

}  // namespace command_line

#include "common/command_line/show_files.h"

#include "common/command_line/parse_number.h"

namespace command_line {

// The same lines in the help of every tool that plays or makes a show; glowbug-make's manual
// page tells each part's rules in full.
void AddShowFileOptions(OptionParser& parser, ShowFiles& files) {
  auto path = [&parser](const char* name, const char* help, std::string& into) {
    parser.Add({name, 0, "FILE", help, [name, &into](std::string_view value) {
                  if (value.empty()) return "--" + std::string(name) + " needs a file name";
                  into = value;
                  return std::string();
                }});
  };
  path("logo",
       "the logo: the first 25 rows of an 80-column .xb, .bin or .ans (an .xb's font is the "
       "title set unless --font names one)",
       files.logo);
  path("banner",
       "the banner: --rows rows of a drawing at most 320, 480 or 960 cells long for 3, 2 or 1 "
       "rows",
       files.banner);
  path("font", "the title character set: .f16, PSF1 or PSF2 of 8x16 glyphs, or an .xb's font",
       files.font);
  path("credits", "up to four lines of UTF-8, each at most 79 characters of code page 437",
       files.credits);
  parser.Add(
      {"rows", 0, "N", "the band's rows, 1, 2 or 3 (default 3)", [&files](std::string_view value) {
         int rows = 0;
         if (!ParseNumber(value, rows) || rows < 1 || rows > MostBannerRows)
           return "--rows takes 1, 2 or 3, not '" + std::string(value) + "'";
         files.rows = rows;
         return std::string();
       }});
  path("show",
       "a show file of NAME = VALUE lines naming the parts, paths relative to it; options "
       "beside it win",
       files.show);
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
                if (value != "8" && value != "9")
                  return "--cells is 8 or 9, not '" + std::string(value) + "'";
                files.cells = value == "8" ? 8 : 9;
                return std::string();
              }});
}

}  // namespace command_line

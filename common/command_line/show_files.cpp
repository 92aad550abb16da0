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
}

}  // namespace command_line

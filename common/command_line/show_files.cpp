#include "common/command_line/show_files.h"

#include "common/command_line/parse_number.h"

namespace command_line {

// The options are taken but not yet listed in --help: no executable reads the files yet, and
// the help says only what a program does. Once the loader reads them, each gets its help line:
//   --logo FILE     the logo drawing in place of the built-in one
//   --banner FILE   the scrolling banner's drawing in place of the built-in one
//   --font FILE     the show's 8x16 character set in place of the built-in one
//   --credits FILE  the credit lines in place of the built-in ones
//   --rows N        the banner's rows, 1 to 3 (default: the built-in banner's)
//   --show FILE     a show file naming the parts (paths in it relative to the file)
void AddShowFileOptions(OptionParser& parser, ShowFiles& files) {
  auto path = [&parser](const char* name, std::string& into) {
    parser.Add({name, 0, "FILE", "", [name, &into](std::string_view value) {
                  if (value.empty()) return "--" + std::string(name) + " needs a file name";
                  into = value;
                  return std::string();
                }});
  };
  path("logo", files.logo);
  path("banner", files.banner);
  path("font", files.font);
  path("credits", files.credits);
  path("show", files.show);
  parser.Add({"rows", 0, "N", "", [&files](std::string_view value) {
                int rows = 0;
                if (!ParseNumber(value, rows) || rows < 1 || rows > MostBannerRows)
                  return "--rows takes 1, 2 or 3, not '" + std::string(value) + "'";
                files.rows = rows;
                return std::string();
              }});
}

}  // namespace command_line

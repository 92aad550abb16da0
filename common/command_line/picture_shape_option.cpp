/*
 * Turns the value of --aspect into an Aspect as the command line is read; without the option
 * `aspect` stays as the caller set it.
 */
#include "common/command_line/picture_shape_option.h"

#include <string>

namespace command_line {

// The stored taker holds `aspect` by reference, so that variable must outlive the last Parse.
void AddAspectOption(OptionParser& parser, std::optional<Aspect>& aspect, const char* defaultText) {
  parser.Add({"aspect", 0, "4:3|dots",
              std::string("4:3: the picture in a 4:3 monitor's shape (720x540 for 720x400 dots, "
                          "640x480 for 640x400), each output line the nearest source line, so "
                          "the 400 lines go in groups of 20 shown as 27 (as 24 with 8-dot cells) "
                          "and no colour is added; dots: one line a scan line, the VGA's own "
                          "dots. ") +
                  defaultText,
              [&aspect](std::string_view v) {
                if (v == "4:3") {
                  aspect = Aspect::Monitor;
                } else if (v == "dots") {
                  aspect = Aspect::Dots;
                } else {
                  return "--aspect takes 4:3 or dots, not '" + std::string(v) + "'";
                }
                // Spelled as a std::string, like the refusal above, because a lambda's returns
                // must agree on one type.
                return std::string();
              }});
}

}  // namespace command_line

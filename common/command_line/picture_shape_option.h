// --aspect, shared by the tools that write pictures of the screen: the monitor's 4:3 shape or
// the VGA's own square dots.
#pragma once

#include <optional>

#include "common/command_line/option_parser.h"

namespace command_line {

enum class Aspect {
  Monitor,  // 4:3: the lines stretched as a monitor shows them (render::MonitorLines)
  Dots,     // one line a scan line, as the VGA sends them
};

// Registers --aspect 4:3|dots on `parser`, filling `aspect`; `defaultText` ends the help line.
void AddAspectOption(OptionParser& parser, std::optional<Aspect>& aspect, const char* defaultText);

}  // namespace command_line

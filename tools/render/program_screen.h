// The program's screen on a fresh software PC at a virtual time.
#pragma once

#include <string>

#include "tools/render/picture.h"
#include "tools/render/render_options.h"

namespace render_tool {

// Runs the program with the virtual clock to its first wait at or after options.screenMs
// and draws the screen as it stands then, with the blink phases of that moment. If the
// program ends first, its last screen is drawn and `note` says so. The program's module
// state lives with the process, so a process can do this once. What cannot be read throws as
// its reader does; a fault of the machine throws std::runtime_error.
Picture DrawProgramScreen(const Options& options, std::string& note);

}  // namespace render_tool

// One run in the terminal from start to exit, with every way out restoring it: the end of
// the show, a terminating signal (128 + its number), the terminal going away (1), a fault of
// the machine (70). Without a controlling terminal: a message and exit code 1, nothing else;
// the same where the Linux console is insisted on and the terminal is none.
#pragma once

#include "hosts/terminal/frame_probe.h"
#include "hosts/terminal/graphics_option.h"
#include "hosts/terminal/terminal_host.h"

namespace terminal {

struct SessionOptions {
  Graphics graphics = Graphics::Auto;
  FrameProbe* probe = nullptr;
};

// `show` runs the machine with `host` and returns its exit code; the host is started (raw
// mode, the terminal's answers) before it and finished after it.
int RunInTerminal(int (*show)(TerminalHost& host), const SessionOptions& options = {});

}  // namespace terminal

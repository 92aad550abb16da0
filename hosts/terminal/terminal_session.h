// One run in the terminal from start to exit, with every way out restoring it: the end of
// the show, a signal whose default action ends the process (which ends it then, once the
// terminal is restored), the terminal going away (1), a fault of the machine (70). Without a
// controlling terminal, or on one that cannot place its cursor: a message and exit code 1,
// nothing else.
#pragma once

#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/test_hooks/frame_probe.h"

namespace terminal {

// `show` runs the machine with `host` and returns its exit code; the host is started (raw
// mode, the terminal's answers) before it and finished after it.
// `graphics`: the picture output asked for; `verbose`: what was found and chosen goes to
// standard error after the terminal is restored; `probe`: what the run shows, for tests.
// On a Linux virtual console "auto" and "console" load the program's character set there;
// "console" anywhere else is a message and exit code 1.
int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics = GraphicsMode::Text,
                  bool verbose = false, FrameProbe* probe = nullptr);

}  // namespace terminal

// One run in the terminal from start to exit, with every way out restoring it: the end of
// the show, a signal whose default action ends the process (which ends it then, once the
// terminal is restored), the terminal going away (1), a fault of the machine (70). Without a
// controlling terminal, or on one that cannot place its cursor: a message and exit code 1,
// nothing else.
#pragma once

#include <string>

#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/test_hooks/frame_probe.h"

namespace terminal {

// `show` runs the machine with `host` and returns its exit code; the host is started (raw
// mode, the terminal's answers) before it and finished after it.
// `graphics`: the picture output asked for; `verbose`: what was found and chosen goes to
// standard error after the terminal is restored; `probe`: what the run shows, for tests.
// On a Linux virtual console "auto" and "console" load the program's character set there;
// "console" anywhere else is a message and exit code 1.
// `look`: what CTerm is told of the show's colours (iCE colours: CSI ? 33 h).
int RunInTerminal(int (*show)(TerminalHost& host), GraphicsMode graphics = GraphicsMode::Text,
                  bool verbose = false, FrameProbe* probe = nullptr, const CtermLook& look = {});

// The same as a BBS door, on the connection the BBS hands it: standard input and output (one
// socket, or one terminal with or without being the controlling one), or the handle a
// DOOR32.SYS drop file names (`dropFile` not empty). Its exit paths are the same; at the end
// the connection stays open, the BBS's again. No connection, a drop file that is not one, or
// a caller's terminal without ANSI: a message and exit code 1.
int RunAsDoor(int (*show)(TerminalHost& host), const std::string& dropFile,
              GraphicsMode graphics = GraphicsMode::Auto, bool verbose = false,
              const CtermLook& look = {});

}  // namespace terminal

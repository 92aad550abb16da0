// What a viewer's terminal is, from what its connection said: the terminal type it named
// (telnet's TERMINAL-TYPE, SSH's pty request) read through terminfo, and its size kept to
// what a screen can be.
#pragma once

#include <string>

#include "hosts/terminal/output/terminfo_facts.h"
#include "hosts/terminal/session/show_session.h"

namespace serve {

// The longest terminal type name taken; a longer one, or one with other characters than
// terminfo's names have, is no type at all.
constexpr size_t LongestTerminalType = 64;
// Telnet sends the type in capitals (RFC 1091); terminfo names are small letters.
std::string TerminalTypeName(const std::string& told);

// The terminfo entry of `term` (a name TerminalTypeName gave, or empty), with nothing taken
// from the server's own environment: a remote terminal is taken to read UTF-8 (CTerm says
// otherwise by its answer), with colours as its entry and its answers tell.
terminal::TerminfoFacts RemoteTerminfoFacts(const std::string& term);

// Sizes a connection tells, kept between 1x1 and the largest screen taken; 0 is unknown.
constexpr int LargestSide = 1000;
terminal::TerminalSize ClampedSize(const terminal::TerminalSize& size);

}  // namespace serve

// DOOR32.SYS, the drop file a BBS writes for a door: eleven lines, of which the door needs
// three. Line 1 the connection's kind (0 the local console, 1 a serial line, 2 a telnet
// socket), line 2 its handle (the descriptor the door inherits), line 10 the caller's
// emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics). The others (speed, the BBS's
// name, the caller's record, names, level, minutes left, the node) are read past.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

struct Door32 {
  enum class Comm { Local = 0, Serial = 1, Telnet = 2 };
  Comm comm = Comm::Local;
  int handle = -1;
  int emulation = 1;
  // Every emulation but plain ASCII is ANSI's or grows from it, with cursor addressing.
  bool Ansi() const { return emulation != 0; }
};

// The drop file's text into `door`; false, with the line at fault and what is wrong in `why`,
// when it is not one.
bool ParseDoor32(std::string_view text, Door32& door, std::string& why);

}  // namespace terminal

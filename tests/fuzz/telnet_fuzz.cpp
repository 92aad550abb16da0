// libFuzzer: any bytes from a telnet client, in two reads cut where the first byte says, go
// through the server's telnet side with its bounds held: the size told within the largest
// screen taken, a terminal type of terminfo's characters and length or none, the terminal's
// bytes never more than came, the protocol's answers never more than a few for each byte, the
// show's bytes sent back with nothing but IAC doubled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/terminal/serve/remote_terminal.h"
#include "hosts/terminal/serve/telnet_link.h"

namespace {

void Check(const serve::TelnetLink& link) {
  const terminal::TerminalSize& s = link.size();
  if (s.columns < 1 || s.columns > serve::LargestSide || s.rows < 1 || s.rows > serve::LargestSide)
    __builtin_trap();
  const std::string& type = link.terminalType();
  if (type.size() > serve::LongestTerminalType) __builtin_trap();
  for (const char c : type)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' ||
          c == '_'))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t cut = data[0] % size;
  serve::TelnetLink link;
  std::string wire, terminalBytes;
  link.Open(wire);
  const size_t opening = wire.size();
  wire.clear();
  size_t fed = 0;
  for (const auto& [from, length] :
       {std::pair{size_t{1}, cut}, std::pair{1 + cut, size - 1 - cut}}) {
    if (length == 0 || from >= size) continue;
    fed += length;
    if (!link.Receive(data + from, length, terminalBytes, wire)) break;
    Check(link);
  }
  Check(link);
  if (terminalBytes.size() > fed) __builtin_trap();
  // Each option the client names is answered once at most, with a request for its type.
  if (wire.size() > 6 * fed + opening) __builtin_trap();
  // The show's bytes go back with every IAC doubled: never more than twice as many.
  std::string out;
  link.Send(terminalBytes, out);
  if (out.size() > 2 * terminalBytes.size()) __builtin_trap();
  return 0;
}

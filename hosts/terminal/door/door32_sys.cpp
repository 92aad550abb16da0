/*
 * Splits the drop file into lines and reads three of them as bounded numbers. `door` is filled in
 * only after all three have passed, so a refused file leaves it unchanged.
 */
#include "hosts/terminal/door/door32_sys.h"

#include <vector>

namespace terminal {

namespace {

// Counted from 1, as the messages show them; `field` subtracts one for the index.
constexpr int CommLine = 1, HandleLine = 2, EmulationLine = 10;

// A whole line of decimal digits, at most nine of them.
bool Number(std::string_view text, int& value) {
  // Nine digits reach 999,999,999 at most, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool ParseDoor32(std::string_view text, Door32& door, std::string& why) {
  std::vector<std::string_view> lines;
  // A final newline adds no empty line, but blank lines in between count, as fields are found by
  // line number.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // DOS's line ends, as most BBSes write them.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // Ten lines are enough, and the check keeps the indexes in `field` within the vector.
  if (lines.size() < EmulationLine) {
    why = "has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
          "; a DOOR32.SYS has 11, the emulation on line 10";
    return false;
  }
  auto field = [&](int line, const char* what, int most, int& value) {
    if (Number(lines[static_cast<size_t>(line - 1)], value) && value <= most) return true;
    why = "line " + std::to_string(line) + " is not " + what;
    return false;
  };
  int comm = 0, handle = 0, emulation = 0;
  if (!field(CommLine, "the connection's kind (0, 1 or 2)", 2, comm)) return false;
  if (!field(HandleLine, "the connection's handle (a number)", 999999999, handle)) return false;
  if (!field(EmulationLine, "the emulation (0 to 4)", 4, emulation)) return false;
  door.comm = static_cast<Door32::Comm>(comm);
  door.handle = handle;
  door.emulation = emulation;
  return true;
}

}  // namespace terminal

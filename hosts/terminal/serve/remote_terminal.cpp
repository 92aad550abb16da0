/*
 * Turns what a remote client says of its terminal into values the rest can use: a checked
 * lower-case type name, that type's terminfo facts from a small cache, and a size within bounds.
 */
#include "hosts/terminal/serve/remote_terminal.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace serve {

namespace {

// Each type's facts read once; a few dozen types at most are ever seen.
constexpr size_t MostTypesKept = 64;

int Side(int told, int unknown) {
  if (told <= 0) return unknown;
  return std::min(told, LargestSide);
}

}  // namespace

// The empty string stands for no type; one bad character refuses the whole name rather than being
// dropped from it.
std::string TerminalTypeName(const std::string& told) {
  if (told.empty() || told.size() > LongestTerminalType) return "";
  std::string name;
  for (const char c : told) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                      c == '+' || c == '_';
    if (c >= 'A' && c <= 'Z')
      name += static_cast<char>(c - 'A' + 'a');
    else if (fits)
      name += c;
    else
      return "";
  }
  return name;
}

terminal::TerminfoFacts RemoteTerminfoFacts(const std::string& term) {
  static std::map<std::string, terminal::TerminfoFacts> known;
  if (auto found = known.find(term); found != known.end()) return found->second;
  // The reader takes the type from the environment: this one process's, for the moment.
  const char* had = std::getenv("TERM");
  // Copied, since setenv below may leave the pointer from getenv dangling.
  const std::string before = had != nullptr ? had : "";
  if (term.empty())
    unsetenv("TERM");
  else
    setenv("TERM", term.c_str(), 1);
  terminal::TerminfoFacts facts = terminal::ReadTerminfoFacts(-1);
  if (had != nullptr)
    setenv("TERM", before.c_str(), 1);
  else
    unsetenv("TERM");
  // Set before the facts are kept, so that later answers from the map have them too.
  facts.utf8 = true;
  facts.noColour = false;
  facts.colour.colorterm.clear();
  // Past the bound a type is still answered, but read anew each time.
  if (known.size() < MostTypesKept) known.emplace(term, facts);
  return facts;
}

terminal::TerminalSize ClampedSize(const terminal::TerminalSize& size) {
  terminal::TerminalSize s;
  // 0x0 becomes 80x25, and 5000 columns become 1000.
  s.columns = Side(size.columns, 80);
  s.rows = Side(size.rows, 25);
  s.pixelWidth = std::clamp(size.pixelWidth, 0, 16 * LargestSide);
  s.pixelHeight = std::clamp(size.pixelHeight, 0, 32 * LargestSide);
  return s;
}

}  // namespace serve

#include "common/make/dos_name.h"

#include <array>

namespace make {

namespace {

constexpr size_t MostBaseCharacters = 8;
constexpr std::string_view Extension = ".COM";
constexpr std::string_view FallbackBase = "MYSHOW";
constexpr std::array<std::string_view, 23> DeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",  "COM8",
    "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CLOCK$"};

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The characters MS-DOS allows in a FAT name besides letters and digits; the upper half of
// a code page is allowed too, but a name from a Linux file system carries UTF-8 there, which
// DOS would show as other characters, so only ASCII is taken.
bool AllowedInName(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

bool IsDevice(const std::string& upperBase) {
  for (std::string_view device : DeviceNames)
    if (upperBase == device) return true;
  return false;
}

// The name's base made into one DOS runs: its allowed characters in upper case, the first
// eight, and a device's name changed by its last character.
std::string SuggestedBase(std::string_view base) {
  std::string made;
  for (char c : base)
    if (AllowedInName(c) && made.size() < MostBaseCharacters) made += Upper(c);
  if (made.empty()) made = FallbackBase;
  if (IsDevice(made)) {
    if (made.size() < MostBaseCharacters)
      made += '_';
    else
      made.back() = '_';
  }
  return made;
}

}  // namespace

DosNameVerdict CheckDosName(std::string_view name) {
  const std::string_view base = name.substr(0, name.size() - Extension.size());
  std::string upper;
  for (char c : base) upper += Upper(c);
  DosNameVerdict verdict;
  if (base.empty()) {
    verdict.problem = "has no name before .COM";
  } else {
    for (char c : base) {
      if (AllowedInName(c)) continue;
      const bool printable =
          static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
      verdict.problem = printable ? "holds " + Quoted(std::string_view(&c, 1)) +
                                        ", a character DOS does not allow in a name"
                                  : "holds characters DOS does not allow in a name (only "
                                    "letters, digits and !#$%&'()-@^_`{}~)";
      break;
    }
    if (verdict.problem.empty() && base.size() > MostBaseCharacters)
      verdict.problem = "has " + std::to_string(base.size()) +
                        " characters before .COM; DOS runs a name of at most 8";
    if (verdict.problem.empty() && IsDevice(upper))
      verdict.problem = "is the name of the DOS device " + upper +
                        ", which DOS opens in place of any file of that name";
  }
  if (!verdict.problem.empty()) verdict.suggestion = SuggestedBase(base) + std::string(Extension);
  return verdict;
}

}  // namespace make

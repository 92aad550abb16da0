#include "hosts/terminal/output/terminfo_facts.h"

#include <langinfo.h>
#include <term.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

namespace terminal {

namespace {

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// A string capability, empty when the entry has none; without the padding ($<5> and the
// like), which is for terminals of real serial lines.
std::string String(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::string();
  std::string text(value);
  for (size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

// Whether the locale's character set is UTF-8. A locale that is named but not installed on
// this machine (setlocale fails) still tells its character set by its name, as in
// en_US.UTF-8 or de_DE.utf8; the name that counts is the first one set of LC_ALL, LC_CTYPE
// and LANG.
bool LocaleIsUtf8() {
  if (setlocale(LC_CTYPE, "") != nullptr) return std::string(nl_langinfo(CODESET)) == "UTF-8";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') continue;
    std::string name(value);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

TerminfoFacts ReadTerminfoFacts(int fd) {
  TerminfoFacts facts;
  facts.utf8 = LocaleIsUtf8();
  const char* noColour = std::getenv("NO_COLOR");
  facts.noColour = noColour != nullptr && noColour[0] != '\0';
  if (const char* colorterm = std::getenv("COLORTERM")) facts.colour.colorterm = colorterm;
  const char* term = std::getenv("TERM");
  int error = 0;
  if (term != nullptr) facts.term = term;
  if (facts.term == "dumb") facts.noCursorAddressing = true;
  if (term == nullptr || setupterm(term, fd, &error) != 0) return facts;
  // RGB is ncurses' name for direct colour, Tc the one tmux introduced.
  facts.colour.rgb = Flag("RGB") || Flag("Tc");
  facts.colour.colors = tigetnum(const_cast<char*>("colors"));
  facts.blink = !String("blink").empty();
  facts.bce = Flag("bce");
  facts.noCursorAddressing = facts.noCursorAddressing || String("cup").empty();
  facts.enterLineDrawing = String("smacs");
  facts.exitLineDrawing = String("rmacs");
  facts.lineDrawingPairs = String("acsc");
  del_curterm(cur_term);
  return facts;
}

}  // namespace terminal

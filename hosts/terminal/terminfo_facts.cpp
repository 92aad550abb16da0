#include "hosts/terminal/terminfo_facts.h"

#include <langinfo.h>
#include <term.h>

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

}  // namespace

TerminfoFacts ReadTerminfoFacts(int fd) {
  TerminfoFacts facts;
  setlocale(LC_CTYPE, "");
  facts.utf8 = std::string(nl_langinfo(CODESET)) == "UTF-8";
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

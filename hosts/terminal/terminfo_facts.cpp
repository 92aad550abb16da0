#include "hosts/terminal/terminfo_facts.h"

#include <term.h>

#include <cstdlib>

namespace terminal {

namespace {

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

}  // namespace

TerminfoFacts ReadTerminfoFacts(int fd) {
  TerminfoFacts facts;
  if (const char* colorterm = std::getenv("COLORTERM")) facts.colour.colorterm = colorterm;
  const char* term = std::getenv("TERM");
  int error = 0;
  if (term == nullptr || setupterm(term, fd, &error) != 0) return facts;
  // RGB is ncurses' name for direct colour, Tc the one tmux introduced.
  facts.colour.rgb = Flag("RGB") || Flag("Tc");
  facts.colour.colors = tigetnum(const_cast<char*>("colors"));
  const char* blink = tigetstr(const_cast<char*>("blink"));
  facts.blink = blink != nullptr && blink != reinterpret_cast<const char*>(-1);
  facts.bce = Flag("bce");
  del_curterm(cur_term);
  return facts;
}

}  // namespace terminal

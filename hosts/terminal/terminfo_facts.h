// What the terminal's terminfo entry and the environment say about it, read once at start.
#pragma once

#include "hosts/terminal/colour_model.h"

namespace terminal {

struct TerminfoFacts {
  ColourFacts colour;
  bool blink = false;  // has an enter-blink sequence
  bool bce = false;    // erases in the current background colour
};

// $TERM's entry (through ncurses' tinfo) and $COLORTERM; without an entry, no capability is
// assumed.
TerminfoFacts ReadTerminfoFacts(int fd);

}  // namespace terminal

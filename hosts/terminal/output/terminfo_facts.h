// What the terminal's terminfo entry and the environment say about it, read once at start.
#pragma once

#include <string>

#include "common/terminal_text/colour_model.h"

namespace terminal {

struct TerminfoFacts {
  std::string term;  // $TERM
  ColourFacts colour;
  bool blink = false;  // has an enter-blink sequence
  bool bce = false;    // erases in the current background colour
  // The entry says the terminal cannot place its cursor (no cup): dumb, or a printing one.
  bool noCursorAddressing = false;
  // The line-drawing set: the sequences that switch it on and off, and acsc, pairs of the
  // VT100's character for a symbol and the terminal's own for it.
  std::string enterLineDrawing, exitLineDrawing, lineDrawingPairs;
  // The locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8; otherwise the terminal is
  // taken to read bytes 80h-9Fh as controls.
  bool utf8 = true;
  bool noColour = false;  // NO_COLOR is set, and not empty
};

// $TERM's entry (through ncurses' tinfo), $COLORTERM, $NO_COLOR and the locale's character
// set (which this sets for LC_CTYPE from the environment). Without an entry, no capability is
// assumed, and no lack either: TERM=dumb alone says that there is no cursor addressing.
TerminfoFacts ReadTerminfoFacts(int fd);

}  // namespace terminal

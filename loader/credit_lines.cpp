#include "loader/credit_lines.h"

// Lines 2-4 start with 13 blanks, so their text stands from column 13. None ends in a blank
// or reaches the right edge, so nothing wraps and the screen never scrolls.
const char* const CreditLines[CreditLineCount] = {
    "GLOWBUG ANSi loader - logo and scroller drawn by EJ",
    "             ELeeT ANSi fontzz drawn by EJ also!!*$^&",
    "             Greets to Tolvane, Quillet, Marrowick,",
    "             and anyone else who's privileged enuff to know me",
};

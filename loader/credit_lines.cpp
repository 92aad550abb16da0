#include "loader/credit_lines.h"

#include "platform/platform.h"

// Lines 2-4 start with 13 blanks, so their text stands from column 13. None ends in a blank
// or reaches the right edge, so nothing wraps and the screen never scrolls.
const char CreditLines[CreditLineCount][CreditLineBytes] = {
    "GLOWBUG ANSi loader - logo and scroller drawn by EJ",
    "             ELeeT ANSi fontzz drawn by EJ also!!*$^&",
    "             Greets to Tolvane, Quillet, Marrowick,",
    "             and anyone else who's privileged enuff to know me",
};

namespace {

char CreditLine[CreditLineBytes];

}  // namespace

const char* FetchCreditLine(int line) {
  // A copy rather than the text itself: the compiler sees the lines' initial bytes and could
  // write them into the code, while the copy reads what the loaded image holds.
  CopyFar(FarAddressOf(CreditLines[line], CreditLineBytes),
          FarAddressOf(CreditLine, CreditLineBytes), CreditLineBytes);
  // A show's line ends in a NUL within its 80 bytes; the last byte stays NUL whatever it holds.
  CreditLine[CreditLineBytes - 1] = 0;
  return CreditLine;
}

// The four lines left on the screen when the show is over.
#pragma once

#include <stdint.h>

#include "assets/show_shape.h"

// CreditLineCount lines of CreditLineBytes, at fixed places in the image, so that another
// show's lines are written over these.
extern const char CreditLines[CreditLineCount][CreditLineBytes];

// Line `line` copied out of the program's data through its far address into a buffer of the
// program's own, and that buffer: the text the console writes.
const char* FetchCreditLine(int line);

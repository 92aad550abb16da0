// The four lines left on the screen when the show is over.
#pragma once

#include <stdint.h>

constexpr int CreditLineCount = 4;
// Each line is fixed-size text: at most 79 characters, so that none reaches the right edge,
// then NUL bytes to the end. Fixed places in the image, so that another show's lines are
// written over these.
constexpr uint16_t CreditLineBytes = 80;
extern const char CreditLines[CreditLineCount][CreditLineBytes];

// Line `line` copied out of the program's data through its far address into a buffer of the
// program's own, and that buffer: the text the console writes.
const char* FetchCreditLine(int line);

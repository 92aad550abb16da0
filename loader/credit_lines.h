// The four lines left on the screen when the show is over.
#pragma once

constexpr int CreditLineCount = 4;
extern const char* const CreditLines[CreditLineCount];

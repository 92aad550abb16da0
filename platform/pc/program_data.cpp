/*
 * Copies the program's compiled-in show into a ProgramData by value, so a caller can change the
 * copy while the const originals stay untouched.
 */
#include "platform/pc/program_data.h"

#include <cstring>

namespace pc {

ProgramData BuiltInProgramData() {
  ProgramData data;
  std::memcpy(data.logo.data(), LogoBlock, LogoBytes);
  std::memcpy(data.scrollText.data(), ScrollTextBlock, ScrollTextBytes);
  std::memcpy(data.titleFont.data(), TitleFont, FontBytes);
  data.scrollRows = ScrollRows;
  for (int i = 0; i < CreditLineCount; ++i)
    std::memcpy(data.creditLines[i].data(), CreditLines[i], CreditLineBytes);
  return data;
}

}  // namespace pc

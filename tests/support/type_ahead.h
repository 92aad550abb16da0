// The words the keyboard BIOS has stored in its type-ahead buffer, taken out in order, as a
// program's INT 16h reads would take them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace testing_support {

inline std::vector<uint16_t> TakeTypeAhead(pc::Machine& machine) {
  std::vector<uint16_t> words;
  uint16_t word = 0;
  while (pc::PeekTypeAhead(machine, word)) {
    words.push_back(word);
    pc::TakeTypeAhead(machine);
  }
  return words;
}

}  // namespace testing_support

// The program's own module state the trace reports beside the machine's: the console's text
// attribute, whether the break guard saw a Ctrl-Break, and the vectors start-up records and
// the end puts back. Only this file reads the program's variables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/runtime.h"

namespace trace {

uint8_t ProgramTextAttr();
bool ProgramBreakSeen();

constexpr size_t ProgramSavedVectors = SavedVectorCount;
// The vector number of saved vector `i`, 0 <= i < ProgramSavedVectors.
uint8_t ProgramSavedVector(size_t i);

}  // namespace trace

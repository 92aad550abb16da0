/*
 * Reads the program's variables afresh at each call, so callers see current values.
 */
#include "hosts/trace/program_state.h"

#include "screenutil/screen_utility.h"

namespace trace {

uint8_t ProgramTextAttr() {
  return TextAttr;
}

bool ProgramBreakSeen() {
  return BreakSeen != 0;
}

uint8_t ProgramSavedVector(size_t i) {
  return SavedVectorNumbers[i];
}

}  // namespace trace

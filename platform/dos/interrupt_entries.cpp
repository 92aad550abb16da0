// InterruptEntry: a slot of interrupt_entry.S for each routine, given out once per routine.
#include "platform/dos/program_segment.h"
#include "platform/platform.h"

extern "C" {
// The slots' code: PUSH imm8 and a short JMP, 4 bytes each.
extern const uint8_t InterruptSlots[];
extern void (*InterruptSlotRoutines[])();
}

namespace {
// As interrupt_entry.S lays them out: InterruptEntrySlots of them, 4 bytes each.
constexpr uint16_t SlotCount = InterruptEntrySlots;
constexpr uint16_t SlotBytes = 4;
}  // namespace

FarPtr InterruptEntry(void (*routine)()) {
  uint16_t slot = 0;
  while (slot < SlotCount - 1 && InterruptSlotRoutines[slot] != routine &&
         InterruptSlotRoutines[slot] != nullptr)
    ++slot;
  InterruptSlotRoutines[slot] = routine;
  return FarPtr{
      ProgramSegment(),
      static_cast<uint16_t>(reinterpret_cast<uintptr_t>(InterruptSlots) + slot * SlotBytes)};
}

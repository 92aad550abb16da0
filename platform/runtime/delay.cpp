// The millisecond wait, on the AT BIOS's INT 15h AH=86h (CX:DX microseconds).
#include "platform/runtime/runtime.h"

namespace {
// Kept below 65.5 ms so that CX stays 0: DOSBox 0.74 mishandles longer waits.
constexpr uint16_t LongestWait = 60;
}  // namespace

void Delay(uint16_t milliseconds) {
  while (milliseconds > 0) {
    const uint16_t part = milliseconds < LongestWait ? milliseconds : LongestWait;
    Registers regs{};
    regs.AX = 0x8600;
    regs.CX = 0;
    regs.DX = static_cast<uint16_t>(part * 1000u);
    CallInterrupt(0x15, regs);
    milliseconds = static_cast<uint16_t>(milliseconds - part);
  }
}

// INT 15h, the AT BIOS's system services: AH = 86h waits CX:DX microseconds with interrupts
// enabled. Every other function answers "not supported" (CF set, AH = 86h).
#include "platform/pc/machine.h"
#include "platform/pc/machine_services.h"
#include "platform/pc/services.h"

namespace pc {

void SystemBios(Machine& m, Registers& regs) {
  if (HighByte(regs.AX) == 0x86) {
    MachineServices(m).Wait((static_cast<uint64_t>(regs.CX) << 16) | regs.DX);
    regs.AX = 0;
    regs.Flags = static_cast<uint16_t>(regs.Flags & ~CarryFlag);
    return;
  }
  regs.AX = MakeWord(0x86, LowByte(regs.AX));
  regs.Flags = static_cast<uint16_t>(regs.Flags | CarryFlag);
}

}  // namespace pc

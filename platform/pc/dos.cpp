// INT 21h, the DOS functions the program and its runtime call: 0Ch flush the type-ahead
// buffer (then run the input function in AL), 25h set and 35h get a vector, 40h write to a
// handle, 4Ch end the process. Before a function above 0Ch, with BREAK on, DOS looks for a
// Ctrl-C in the keyboard buffer and raises INT 23h for it, as MS-DOS does; functions 01h-0Ch
// are never checked, and 33h, 50h, 51h, 62h and 64h are served before the check.
#include <stdexcept>

#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace pc {

namespace {

bool ServedBeforeTheCheck(uint8_t function) {
  return function == 0x33 || function == 0x50 || function == 0x51 || function == 0x62 ||
         function == 0x64;
}

void CheckCtrlC(Machine& m) {
  uint16_t word = 0;
  if (!PeekTypeAhead(m, word) || LowByte(word) != 0x03) return;
  TakeTypeAhead(m);
  m.Raise(0x23);
}

void Fail(Registers& regs, uint16_t error) {
  regs.AX = error;
  regs.Flags = static_cast<uint16_t>(regs.Flags | CarryFlag);
}

void Succeed(Registers& regs) {
  regs.Flags = static_cast<uint16_t>(regs.Flags & ~CarryFlag);
}

}  // namespace

void DosService(Machine& m, Registers& regs) {
  const uint8_t function = HighByte(regs.AX);
  const uint8_t al = LowByte(regs.AX);
  if (function > 0x0C && m.config().dosBreak && !ServedBeforeTheCheck(function)) CheckCtrlC(m);
  Memory& memory = m.memory();
  switch (function) {
    case 0x0C:
      EmptyTypeAhead(m);
      if (al == 0x01 || al == 0x06 || al == 0x07 || al == 0x08 || al == 0x0A)
        throw std::runtime_error("INT 21h AH=0Ch: the console input that follows is not modelled");
      return;
    case 0x25: {
      const FarPtr slot{0, static_cast<uint16_t>(al * 4)};
      memory.WriteWord(slot, regs.DX);
      memory.WriteWord(FarPlus(slot, 2), regs.DS);
      return;
    }
    case 0x35: {
      const FarPtr slot{0, static_cast<uint16_t>(al * 4)};
      regs.BX = memory.ReadWord(slot);
      regs.ES = memory.ReadWord(FarPlus(slot, 2));
      return;
    }
    case 0x40: {
      if (regs.BX != 1 && regs.BX != 2) return Fail(regs, 6);  // invalid handle
      uint8_t buffer[256];
      uint16_t done = 0;
      while (done < regs.CX) {
        uint16_t part = 0;
        while (part < sizeof buffer && done + part < regs.CX) {
          buffer[part] = memory.Read(FarPtr{regs.DS, static_cast<uint16_t>(regs.DX + done + part)});
          ++part;
        }
        if (regs.BX == 1) m.WriteStandardOutput(buffer, part);
        done = static_cast<uint16_t>(done + part);
      }
      regs.AX = regs.CX;
      return Succeed(regs);
    }
    case 0x4C: {
      // DOS puts INT 22h-24h back from the PSP; INT 1Bh is the program's own business.
      const FarPtr psp{Memory::ProgramSegment, 0};
      for (int i = 0; i < 3; ++i) {
        const FarPtr slot{0, static_cast<uint16_t>((0x22 + i) * 4)};
        memory.WriteWord(slot, memory.ReadWord(FarPlus(psp, static_cast<uint16_t>(0x0A + 4 * i))));
        memory.WriteWord(FarPlus(slot, 2),
                         memory.ReadWord(FarPlus(psp, static_cast<uint16_t>(0x0C + 4 * i))));
      }
      m.Terminate(al);
    }
    default:
      return Fail(regs, 1);  // invalid function
  }
}

// DOS's own INT 23h handler ends the program.
void DosDefaultCtrlC(Machine& m) {
  Registers regs{};
  regs.AX = 0x4C00;
  DosService(m, regs);
}

}  // namespace pc

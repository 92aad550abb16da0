// DOS: the prompt the program is started from, loading it (its PSP), and INT 21h, the DOS
// functions the program and its runtime call: 0Ch flush the type-ahead buffer (then run the
// input function in AL), 25h set and 35h get a vector, 40h write to a handle, 4Ch end the
// process. Before a function above 0Ch, with BREAK on, DOS looks for a
// Ctrl-C in the keyboard buffer and raises INT 23h for it, as MS-DOS does; functions 01h-0Ch
// are never checked, and 33h, 50h, 51h, 62h and 64h are served before the check.
#include <stdexcept>

#include "platform/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_services.h"
#include "platform/pc/services.h"

namespace pc {

namespace {

const FarPtr Psp{Memory::ProgramSegment, 0};
// The PSP keeps the INT 22h, 23h and 24h vectors the program found, offset and segment each,
// from 000Ah: what function 4Ch puts back.
constexpr uint8_t FirstSavedVector = 0x22, SavedVectors = 3;
constexpr uint16_t PspSavedVectors = 0x0A;

FarPtr SavedVectorSlot(int i) {
  return FarPlus(Psp, static_cast<uint16_t>(PspSavedVectors + 4 * i));
}

bool ServedBeforeTheCheck(uint8_t function) {
  return function == 0x33 || function == 0x50 || function == 0x51 || function == 0x62 ||
         function == 0x64;
}

void CheckCtrlC(Machine& m) {
  uint16_t word = 0;
  if (!PeekTypeAhead(m, word) || LowByte(word) != 0x03) return;
  TakeTypeAhead(m);
  MachineServices(m).Raise(0x23);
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
    case 0x25:
      memory.SetVector(al, FarPtr{regs.DS, regs.DX});
      return;
    case 0x35: {
      const FarPtr v = memory.Vector(al);
      regs.BX = v.Offset;
      regs.ES = v.Segment;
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
        if (regs.BX == 1) MachineServices(m).WriteStandardOutput(buffer, part);
        done = static_cast<uint16_t>(done + part);
      }
      regs.AX = regs.CX;
      return Succeed(regs);
    }
    case 0x4C: {
      // DOS puts INT 22h-24h back from the PSP; INT 1Bh is the program's own business.
      for (int i = 0; i < SavedVectors; ++i) {
        const FarPtr slot = SavedVectorSlot(i);
        memory.SetVector(static_cast<uint8_t>(FirstSavedVector + i),
                         FarPtr{memory.ReadWord(FarPlus(slot, 2)), memory.ReadWord(slot)});
      }
      MachineServices(m).Terminate(al);
    }
    default:
      return Fail(regs, 1);  // invalid function
  }
}

void DrawPrompt(Machine& m) {
  const uint8_t mode = m.config().startMode;
  if (mode > 3 && mode != 7) return;
  // Every cell in the start attribute, the command on the top row, the cursor below it.
  Memory& memory = m.memory();
  const uint16_t segment = mode == 7 ? 0xB000 : ColourTextSegment;
  const int columns = memory.Read(BdaAt(BdaColumns));
  for (int cell = 0; cell < columns * Mode3Rows; ++cell)
    memory.WriteWord(FarPtr{segment, static_cast<uint16_t>(cell * 2)},
                     MakeWord(m.config().startAttr, ' '));
  const char* command = "C:\\>GLOWBUG";
  for (int i = 0; command[i] != 0; ++i)
    memory.Write(FarPtr{segment, static_cast<uint16_t>(i * 2)}, static_cast<uint8_t>(command[i]));
  Registers regs{};
  regs.AX = 0x0200;
  regs.DX = 0x0100;  // row 1, column 0
  VideoBios(m, regs);
}

void LoadProgram(Machine& m) {
  // INT 20h at the PSP's start: a program's RET to offset 0 ends it.
  Memory& memory = m.memory();
  memory.WriteWord(Psp, 0x20CD);
  for (int i = 0; i < SavedVectors; ++i) {
    const FarPtr v = memory.Vector(static_cast<uint8_t>(FirstSavedVector + i));
    const FarPtr slot = SavedVectorSlot(i);
    memory.WriteWord(slot, v.Offset);
    memory.WriteWord(FarPlus(slot, 2), v.Segment);
  }
}

// DOS's own INT 23h handler ends the program.
void DosDefaultCtrlC(Machine& m) {
  Registers regs{};
  regs.AX = 0x4C00;
  DosService(m, regs);
}

}  // namespace pc

// The DOS requests the runtime makes for itself: vectors and standard output.
#include "platform/runtime/runtime.h"

FarPtr GetVector(uint8_t vector) {
  Registers regs{};
  regs.AX = MakeWord(0x35, vector);
  CallInterrupt(0x21, regs);
  return FarAt(regs.ES, regs.BX);
}

void SetVector(uint8_t vector, FarPtr handler) {
  Registers regs{};
  regs.AX = MakeWord(0x25, vector);
  regs.DS = handler.Segment;
  regs.DX = handler.Offset;
  CallInterrupt(0x21, regs);
}

void WriteStandardOutput(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  const FarPtr buffer = FarAddressOf(text, length);
  Registers regs{};
  regs.AX = 0x4000;
  regs.BX = 1;  // standard output, redirectable
  regs.CX = length;
  regs.DS = buffer.Segment;
  regs.DX = buffer.Offset;
  CallInterrupt(0x21, regs);
}

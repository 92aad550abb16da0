// INT 10h AH=01h: CH bits 0-4 the start line, bits 5-6 = 01 hide the cursor; CL the end line.
#include "platform/platform.h"
#include "screenutil/screen_utility.h"

namespace {
void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  Registers regs{};
  regs.AX = 0x0100;
  regs.CX = MakeWord(startLine, endLine);
  CallInterrupt(0x10, regs);
}
}  // namespace

uint8_t CursorHidden = 0;

void CursorOff() {
  CursorHidden = 1;
  SetCursorShape(0x26, 0x07);
}

void CursorOn() {
  SetCursorShape(0x05, 0x06);
  CursorHidden = 0;
}

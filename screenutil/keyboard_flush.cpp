// INT 21h AH=0Ch empties the type-ahead buffer and then runs the input function in AL only if
// it is 01h, 06h, 07h, 08h or 0Ah; with AL = 02h it reads nothing. Functions up to 0Ch are
// not checked for Ctrl-C, so a pending ^C goes with the buffer and raises nothing.
#include "platform/platform.h"
#include "screenutil/screen_utility.h"

void FlushKeyboard() {
  Registers regs{};
  regs.AX = 0x0C02;
  CallInterrupt(0x21, regs);
}

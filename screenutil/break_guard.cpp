// The Ctrl-Break guard. On Ctrl-Break the BIOS keyboard interrupt sets bit 7 of the break
// flag at 0040:0071 and issues INT 1Bh. The guard's routine takes that interrupt, clears the
// flag and passes the break on to no one: the console's own handler, which would print "^C"
// and end the run, never hears of it. The end of the process puts the old vector back.
#include "platform/bios_data.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

uint8_t GuardInstalled = 0;
FarPtr SavedBreakVector = {0, 0};
volatile uint8_t BreakSeen = 0;

void InstallBreakGuard() {
  if (GuardInstalled != 0) return;
  GuardInstalled = 1;

  Registers regs{};
  regs.AX = 0x351B;
  CallInterrupt(0x21, regs);
  SavedBreakVector = FarAt(regs.ES, regs.BX);

  const FarPtr handler = InterruptEntry(BreakHandler);
  regs = Registers{};
  regs.AX = 0x251B;
  regs.DS = handler.Segment;
  regs.DX = handler.Offset;
  CallInterrupt(0x21, regs);
  // A break that came in start-up's last requests, after the console's handler went in and
  // before this one, is the console's to act on at its first text: "^C" and 255 after the
  // whole show. It is the guard's to swallow, as every later one.
  if (TakeConsoleBreak()) BreakSeen = 1;
}

void BreakHandler() {
  const FarPtr breakFlag = BdaAt(BdaBreakFlag);
  // The keyboard interrupt writes the same byte: no interrupt may come between read and write.
  DisableInterrupts();
  // FreeDOS reads bit 7 as a pending Ctrl-C, so it must not stay set.
  PokeByte(breakFlag, PeekByte(breakFlag) & 0x0E);
  BreakSeen = 1;
  EnableInterrupts();
}

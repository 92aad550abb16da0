// Process start-up and end: the processor check, the vectors recorded and put back, the text
// mode, the start attribute, the console's Ctrl-Break handler and the Ctrl-C handler.
#include "platform/bios_data.h"
#include "platform/runtime/runtime.h"

void (*CtrlCExitProc)() = nullptr;

// The vectors a run may change, directly or through what it calls, and the end puts back:
// divide error, NMI, Ctrl-Break, DOS, Ctrl-C, critical error, the floating-point emulator's
// 34h-3Fh and the coprocessor's IRQ 13. DOS restores 22h-24h from the PSP itself, never 1Bh.
// Ctrl-C's 23h comes last: until every other vector is back, a Ctrl-C that DOS finds in one of
// the end's requests must still reach the program's handler, which ends the run with 255.
const uint8_t SavedVectorNumbers[SavedVectorCount] = {0x00, 0x02, 0x1B, 0x21, 0x24, 0x34, 0x35,
                                                      0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C,
                                                      0x3D, 0x3E, 0x3F, 0x75, 0x23};

namespace {

FarPtr SavedVectors[SavedVectorCount];
uint8_t VectorsSaved = 0;

// Set by the console's Ctrl-Break handler; the console acts on it at its next output.
volatile uint8_t ConsoleBreakPending = 0;

void ConsoleBreakHandler() {
  ConsoleBreakPending = 1;
}

// DOS raises INT 23h for a Ctrl-C it finds while serving a request: the run stops there.
void CtrlCHandler() {
  EndAfterCtrlC();
}

uint8_t VideoMode() {
  Registers regs{};
  regs.AX = 0x0F00;
  CallInterrupt(0x10, regs);
  return LowByte(regs.AX);
}

void SetVideoMode(uint8_t mode) {
  Registers regs{};
  regs.AX = mode;
  CallInterrupt(0x10, regs);
}

// INT 10h AX=1A00h, the display combination code, is the VGA BIOS's own: EGA, CGA and MDA
// BIOSes leave AL as it was. BL is the active display: 07h a VGA with a monochrome monitor,
// 08h with a colour one.
bool VgaPresent() {
  Registers regs{};
  regs.AX = 0x1A00;
  CallInterrupt(0x10, regs);
  const uint8_t display = LowByte(regs.BX);
  return LowByte(regs.AX) == 0x1A && (display == 0x07 || display == 0x08);
}

// A machine the program cannot run on: the reason on standard output, exit code 254.
[[noreturn]] void Refuse(const char* reason) {
  WriteStandardOutput(reason);
  ExitToDos(254);
}

uint8_t AttributeUnderCursor() {
  Registers regs{};
  regs.AX = 0x0800;
  regs.BX = 0x0000;  // display page 0
  CallInterrupt(0x10, regs);
  return HighByte(regs.AX);
}

}  // namespace

// Read by the console to act on a Ctrl-Break that reached its own handler.
bool TakeConsoleBreak() {
  if (ConsoleBreakPending == 0) return false;
  ConsoleBreakPending = 0;
  return true;
}

void RunProcess() {
  // Compiled code needs more than an 8086: stop before touching anything.
  if (ProcessorClass() == Cpu8086) Refuse("CPU > 8086 required\r\n");

  // The show is made for the VGA's 400-line text mode and its loadable character sets: an EGA
  // would cut the band off below its 350 lines, a CGA or an MDA would show neither set.
  // Unlike the original (docs/differences.md); held by DisplayCheck.OnlyAVgaRunsTheShow.
  if (!VgaPresent()) Refuse("VGA required\r\n");

  // 1. The vectors the end puts back, as they stand.
  for (uint8_t i = 0; i < SavedVectorCount; ++i) SavedVectors[i] = GetVector(SavedVectorNumbers[i]);
  VectorsSaved = 1;

  // 8, taken first. DOS looks for Ctrl-C before it serves each of these requests: until this
  // one is served DOS's own handler ends the process, which is harmless only while nothing is
  // changed yet. From here on a Ctrl-C in any request reaches the program's handler, which
  // puts every vector back, in the reverse of this order. Unlike the original
  // (docs/differences.md); held by StartUp.RecordsNineteenVectorsAndTakesOverCtrlBreakAndCtrlC.
  SetVector(0x23, InterruptEntry(CtrlCHandler));

  // 2. Only the 80-column colour text modes keep their mode: the 40-column modes and the
  // monochrome mode (video memory at B000h) would not show the colour page the program writes.
  // Unlike the original (docs/differences.md); held by StartMode.
  const uint8_t mode = VideoMode() & 0x7F;
  if (mode != 2 && mode != 3) SetVideoMode(3);

  // 3. The console window: the whole screen as the BIOS reports it.
  const uint8_t columns = PeekByte(BdaAt(BdaColumns));
  const uint8_t lastRow = PeekByte(BdaAt(BdaLastRow));
  WindowLeft = 0;
  WindowTop = 0;
  WindowRight = static_cast<uint8_t>(columns - 1);
  WindowBottom = lastRow == 0 ? 24 : lastRow;  // adapters before the EGA keep no row count

  // 4. The attribute under the cursor, without its blink bit, is the text attribute.
  TextAttr = AttributeUnderCursor() & 0x7F;

  // 5. The millisecond wait needs nothing set up: the platform waits on the BIOS and the
  // timer, real time, so there is no delay loop to calibrate and no division to overflow.

  // 6. The console's own Ctrl-Break handler.
  SetVector(0x1B, InterruptEntry(ConsoleBreakHandler));

  // 7. The console writes video memory directly; standard output is not involved.

  ProgramMain();
  EndProcess(0);
}

void EndAfterCtrlC() {
  if (CtrlCExitProc != nullptr) CtrlCExitProc();
  EndProcess(255);
}

void EndProcess(uint8_t code) {
  if (VectorsSaved != 0) {
    for (uint8_t i = 0; i < SavedVectorCount; ++i)
      SetVector(SavedVectorNumbers[i], SavedVectors[i]);
  }
  ExitToDos(code);
}

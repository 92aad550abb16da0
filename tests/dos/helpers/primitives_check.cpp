// GBPRIMS.COM <file>: the real-mode primitives of platform/dos checked one by one on the
// machine itself, one line a check in <file>: its name, then "ok" or what went wrong.
#include "platform/platform.h"

// Runs the far-memory, interrupt and interrupt-entry primitives against known values and gathers
// the verdicts in memory. RunProcess calls them in turn. Check appends a line to Report through
// Put, and a failed check does not stop the run. WriteReport sends the buffer out in one go at the
// end, so a hang in a check leaves no report. Vectors 60h and 61h are borrowed for the interrupt
// checks and put back before the program ends.
extern "C" void RegisterBumper();
void CallOnForeignStack(uint8_t vector);

namespace {

char Report[2048];
uint16_t ReportLength = 0;

// Text past the 2048 bytes is dropped silently. Report has no closing zero; ReportLength alone
// says how much is written out.
void Put(const char* text) {
  while (*text != 0 && ReportLength < sizeof Report) Report[ReportLength++] = *text++;
}

void PutHex(uint16_t value) {
  // Four digits and the zero that Put stops at. They are filled from the right: 0x5612 gives '2'
  // first, in digits[3].
  char digits[5] = {};
  for (int i = 3; i >= 0; --i) {
    const uint8_t nibble = value & 0xF;
    digits[i] = static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
    value = static_cast<uint16_t>(value >> 4);
  }
  Put(digits);
}

void Check(const char* name, bool ok, const char* detail = "", uint16_t value = 0) {
  Put(name);
  if (ok) {
    Put(" ok\r\n");
    return;
  }
  Put(" FAIL ");
  Put(detail);
  Put(" ");
  PutHex(value);
  Put("\r\n");
}

uint8_t Source[4100];
const FarPtr Scratch{ColourTextSegment, 0x4000};  // page 4 of the colour text: never shown
constexpr uint8_t Guard = 0xEE;

// `count` bytes to Scratch + 2, guards around them: every byte arrives, nothing more.
void CheckCopy(const char* name, uint16_t count) {
  // Guards fill offsets 0 to count + 3 and the copy may touch only 2 to count + 1. With a count of
  // 0 the two guards tested, at 1 and 2, are neighbours, so a single stray byte shows.
  FillFar(Scratch, count + 4, Guard);
  CopyFar(FarAddressOf(Source, count), FarPlus(Scratch, 2), count);
  // 0xFFFF stands for "no mismatch"; the counts used here stay far below it, so no real index can
  // be taken for it.
  uint16_t wrong = 0xFFFF;
  for (uint16_t i = 0; i < count && wrong == 0xFFFF; ++i)
    if (PeekByte(FarPlus(Scratch, i + 2)) != Source[i]) wrong = i;
  const bool guards =
      PeekByte(FarPlus(Scratch, 1)) == Guard && PeekByte(FarPlus(Scratch, count + 2)) == Guard;
  Check(name, wrong == 0xFFFF && guards, guards ? "wrong byte at" : "guard overwritten", wrong);
}

// Volatile because EntryRoutine changes these from inside an interrupt, which the compiler cannot
// see: RunProcess must read them afresh after the call.
volatile uint8_t EntryRan = 0;
volatile uint16_t EntryStackSegment = 0, EntryDataSegment = 0;

void EntryRoutine() {
  uint16_t ss, ds;
  // SS and DS as the routine finds them, which tells whether the entry switched both to the
  // program's own.
  asm volatile("movw %%ss, %0\n\tmovw %%ds, %1" : "=r"(ss), "=r"(ds));
  EntryStackSegment = ss;
  EntryDataSegment = ds;
  EntryRan = static_cast<uint8_t>(EntryRan + 1);
}

void SetVectorTo(uint8_t vector, FarPtr to) {
  Registers regs{};
  regs.AX = MakeWord(0x25, vector);
  regs.DS = to.Segment;
  regs.DX = to.Offset;
  CallInterrupt(0x21, regs);
}

FarPtr VectorOf(uint8_t vector) {
  Registers regs{};
  regs.AX = MakeWord(0x35, vector);
  CallInterrupt(0x21, regs);
  return FarAt(regs.ES, regs.BX);
}

void WriteReport() {
  // A .COM program's segment begins with its PSP, so the segment of its own data also reaches the
  // command tail: length at 80h, text from 81h.
  const uint16_t psp = FarAddressOf(Report, 1).Segment;
  char name[64];
  uint16_t n = 0;
  const uint8_t length = PeekByte(FarAt(psp, 0x80));
  for (uint16_t i = 0; i < length && n < sizeof name - 1; ++i) {
    const uint8_t c = PeekByte(FarAt(psp, static_cast<uint16_t>(0x81 + i)));
    // Drops the blank DOS leaves before the argument; " OUT.TXT" becomes "OUT.TXT".
    if (c != ' ') name[n++] = static_cast<char>(c);
  }
  name[n] = 0;
  Registers regs{};
  regs.AX = 0x3C00;
  regs.DS = psp;
  regs.DX = FarAddressOf(name, 1).Offset;
  CallInterrupt(0x21, regs);
  const uint16_t handle = regs.AX;
  regs = Registers{};
  regs.AX = 0x4000;
  regs.BX = handle;
  regs.CX = ReportLength;
  regs.DS = psp;
  regs.DX = FarAddressOf(Report, 1).Offset;
  CallInterrupt(0x21, regs);
  regs = Registers{};
  regs.AX = 0x3E00;
  regs.BX = handle;
  CallInterrupt(0x21, regs);
}

}  // namespace

void RunProcess() {
  const uint16_t segment = FarAddressOf(Source, 1).Segment;
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  Check("far-address-is-ds-offset",
        segment == cs && FarAddressOf(Source, 1).Offset ==
                             static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Source)),
        "segment", segment);
  Check("processor-class", ProcessorClass() == Cpu386, "class", ProcessorClass());

  // Neighbouring bytes differ by 7 (1, 8, 15...) and the pattern repeats only after 256, so a copy
  // shifted by one byte is caught at its first byte.
  for (uint16_t i = 0; i < sizeof Source; ++i) Source[i] = static_cast<uint8_t>(i * 7 + 1);
  CheckCopy("copy-0", 0);
  CheckCopy("copy-1", 1);
  CheckCopy("copy-3", 3);
  CheckCopy("copy-4000", 4000);
  CheckCopy("copy-4001", 4001);

  // Five bytes from an odd offset: 1 to 5 must change, while 0 and 6 must keep the guard.
  FillFar(Scratch, 8, Guard);
  FillFar(FarPlus(Scratch, 1), 5, 0x5A);
  bool filled = PeekByte(Scratch) == Guard && PeekByte(FarPlus(Scratch, 6)) == Guard;
  for (uint16_t i = 1; i <= 5; ++i) filled = filled && PeekByte(FarPlus(Scratch, i)) == 0x5A;
  Check("fill-5", filled);

  // Low byte first: 34 12 56 lie at 16 to 18, so the word read at the odd offset 17 is 0x5612.
  PokeWord(FarPlus(Scratch, 16), 0x1234);
  PokeByte(FarPlus(Scratch, 18), 0x56);
  Check("poke-peek",
        PeekByte(FarPlus(Scratch, 16)) == 0x34 && PeekByte(FarPlus(Scratch, 17)) == 0x12 &&
            PeekWord(FarPlus(Scratch, 17)) == 0x5612,
        "word", PeekWord(FarPlus(Scratch, 17)));

  // Every register in and out of an interrupt, the vector chosen at run time.
  const FarPtr old60 = VectorOf(0x60);
  SetVectorTo(0x60, FarAt(cs, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(RegisterBumper))));
  volatile uint8_t vector = 0x60;
  // A different value in each register, so that two swapped ones show up; the handler adds one to
  // each, 0x1110 coming back as 0x1111. Flags go in as 0, so the carry tested below must come from
  // the handler.
  Registers regs{0x1110, 0x2220, 0x3330, 0x4440, 0x5550, 0x6660, 0x7770, 0x8880, 0x9990, 0};
  CallInterrupt(vector, regs);
  const uint16_t expected[9] = {0x1111, 0x2221, 0x3331, 0x4441, 0x5551,
                                0x6661, 0x7771, 0x8881, 0x9991};
  const uint16_t got[9] = {regs.AX, regs.BX, regs.CX, regs.DX, regs.BP,
                           regs.SI, regs.DI, regs.DS, regs.ES};
  uint16_t wrong = 0xFFFF;
  for (uint16_t i = 0; i < 9 && wrong == 0xFFFF; ++i)
    if (got[i] != expected[i]) wrong = i;
  Check("interrupt-registers", wrong == 0xFFFF, "register index", wrong);
  Check("interrupt-flags", (regs.Flags & CarryFlag) != 0, "flags", regs.Flags);
  // DOS does not restore this vector at exit; left alone, it would point into memory the program
  // has given up.
  SetVectorTo(0x60, old60);

  // An interrupt entry, reached with a foreign DS and from a foreign stack.
  const FarPtr old61 = VectorOf(0x61);
  SetVectorTo(0x61, InterruptEntry(EntryRoutine));
  Check("entry-same-routine-same-slot",
        InterruptEntry(EntryRoutine).Offset == InterruptEntry(EntryRoutine).Offset);
  // DS holds the video segment here, so the routine's writes reach its variables only if the entry
  // loads the program's DS first.
  regs = Registers{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, ColourTextSegment, 0x28, 0};
  CallInterrupt(0x61, regs);
  Check("entry-runs-with-program-ds", EntryRan == 1 && EntryDataSegment == cs, "ds",
        EntryDataSegment);
  Check("entry-keeps-registers",
        regs.AX == 0xA1 && regs.BX == 0xB2 && regs.CX == 0xC3 && regs.DX == 0xD4 &&
            regs.BP == 0xE5 && regs.SI == 0xF6 && regs.DI == 0x17 && regs.DS == ColourTextSegment &&
            regs.ES == 0x28,
        "ax", regs.AX);
  // EntryRan must now be 2: the count shows that the routine ran again, and that the stack segment
  // compared is from this call.
  CallOnForeignStack(0x61);
  Check("entry-from-foreign-stack", EntryRan == 2 && EntryStackSegment == cs, "ss",
        EntryStackSegment);
  SetVectorTo(0x61, old61);

  WriteReport();
  ExitToDos(0);
}

// GBDELAY.COM [P]: 401 waits of 28 ms (a cycle of the band) and 325 of 10 ms (the row-drop
// wipe), nothing else, timed by the BIOS tick and counted in 0040:00F4-00FF as GBFRAMES.COM
// counts a program's waits. Without an argument it waits with the program's Delay (the BIOS's
// INT 15h AH=86h for all but the last tick, the PIT for the rest); with P by counting the PIT
// alone, busy all the time, to compare.
#include "platform/runtime/runtime.h"

namespace {

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

uint16_t PitCount() {
  DisableInterrupts();
  OutPort(0x43, 0x00);  // latch channel 0
  const uint8_t low = ReadPort(0x40);
  const uint8_t high = ReadPort(0x40);
  EnableInterrupts();
  return MakeWord(high, low);
}

// Channel 0 runs in mode 3 at 1.193182 MHz: its count goes down by 2 a clock and sweeps the
// 65536 counts twice a 54.9 ms period, so the difference of two reads, halved, is the clocks
// between them as long as they are less than 27.46 ms apart; this loop reads far more often.
void PitDelay(uint16_t milliseconds) {
  const uint32_t clocks = milliseconds * 1193182u / 1000u;
  uint32_t elapsed = 0;
  uint16_t last = PitCount();
  while (elapsed < clocks) {
    const uint16_t now = PitCount();
    elapsed += static_cast<uint16_t>(last - now) / 2u;
    last = now;
  }
}

uint8_t StepSeen = 0;

// As GBFRAMES.COM does at each wait: the counts and the BIOS ticks of dump_layout.h.
void Mark(uint16_t milliseconds) {
  const FarPtr intra = FarAt(BiosDataSegment, 0xF0);
  const uint16_t tick = PeekWord(FarAt(BiosDataSegment, 0x6C));
  auto bump = [&](uint16_t at) {
    const uint16_t n = static_cast<uint16_t>(PeekWord(FarPlus(intra, at)) + 1);
    PokeWord(FarPlus(intra, at), n);
    return n;
  };
  bump(4);
  if (milliseconds == 28) {
    const uint16_t frames = bump(6);
    if (frames == 1) PokeWord(FarPlus(intra, 8), tick);
    if (frames == 401) PokeWord(FarPlus(intra, 10), tick);
  } else {
    if (StepSeen == 0) PokeWord(FarPlus(intra, 12), tick);
    StepSeen = 1;
    PokeWord(FarPlus(intra, 14), tick);
  }
}

void Wait(bool pit, uint16_t milliseconds) {
  Mark(milliseconds);
  if (pit)
    PitDelay(milliseconds);
  else
    Delay(milliseconds);
}

}  // namespace

void RunProcess() {
  const uint16_t psp = FarAddressOf(&StepSeen, 1).Segment;
  for (uint16_t at = 4; at < 16; at += 2) PokeWord(FarAt(BiosDataSegment, 0xF0 + at), 0);
  bool pit = false;
  for (uint16_t i = 0; i < PeekByte(FarAt(psp, 0x80)); ++i)
    pit = pit || (PeekByte(FarAt(psp, static_cast<uint16_t>(0x81 + i))) | 0x20) == 'p';
  for (int frame = 0; frame < 401; ++frame) Wait(pit, 28);
  for (int step = 0; step < 325; ++step) Wait(pit, 10);
  ExitToDos(0);
}

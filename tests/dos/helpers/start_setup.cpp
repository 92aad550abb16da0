// GBSETUP.COM M hh | A hh: prepares the start state of a run. M sets video mode hh (INT 10h
// AH=00h); A gives every cell of the colour text page attribute hh, so that whatever cell
// the cursor stands on carries it (the screen's characters stay).
#include "platform/platform.h"

namespace {

uint8_t HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  return static_cast<uint8_t>((c | 0x20) - 'a' + 10);
}

}  // namespace

void RunProcess() {
  const uint16_t psp = FarAddressOf(&psp, 1).Segment;
  const uint8_t length = PeekByte(FarAt(psp, 0x80));
  uint8_t tail[8] = {};
  uint16_t n = 0;
  for (uint16_t i = 0; i < length && n < sizeof tail; ++i) {
    const uint8_t c = PeekByte(FarAt(psp, static_cast<uint16_t>(0x81 + i)));
    if (c != ' ') tail[n++] = c;
  }
  if (n < 3) ExitToDos(1);
  const uint8_t value = static_cast<uint8_t>(HexDigit(tail[1]) << 4 | HexDigit(tail[2]));
  if ((tail[0] | 0x20) == 'm') {
    Registers regs{};
    regs.AX = value;
    CallInterrupt(0x10, regs);
  } else {
    for (uint16_t cell = 0; cell < 2000; ++cell)
      PokeByte(FarAt(ColourTextSegment, static_cast<uint16_t>(cell * 2 + 1)), value);
  }
  ExitToDos(0);
}

#include "loader/show_look.h"

#include "assets/assets.h"

Registers LookRegs;
uint8_t LookInForce = 0;

namespace {

// INT 10h with AX = `ax`, BX = 0 and the rest of LookRegs as the caller left them. Every call
// here wants BX zero: the first DAC register, BL=00h for bright backgrounds, page 0 for the
// cursor (and the mode set reads no BX); set each time, since nothing says a BIOS keeps it.
void CallVideo(uint16_t ax) {
  LookRegs.AX = ax;
  LookRegs.BX = 0;
  CallInterrupt(0x10, LookRegs);
}

constexpr uint16_t SequencerIndex = 0x3C4, SequencerData = 0x3C5;
constexpr uint16_t MiscOutputWrite = 0x3C2, MiscOutputRead = 0x3CC;
constexpr uint16_t InputStatus1 = 0x3DA, AttributeController = 0x3C0;

void WriteSequencer(uint8_t index, uint8_t value) {
  WritePort(SequencerIndex, index);
  WritePort(SequencerData, value);
}

}  // namespace

void SetShowLook() {
  const FarPtr look = FarAddressOf(ShowLook, ShowLookBytes);
  const uint8_t flags = PeekByte(look);
  LookInForce = flags;
  if ((flags & LookPalette) != 0) {
    // DAC registers 00h-3Fh after the flags, in one AX=1012h call (BX the first register, CX
    // the count, ES:DX three 6-bit values each). Mode 3's attribute controller map stays as
    // the BIOS set it and sends colours 0-5 to registers 0-5, 6 to 14h, 7 to 07h and 8-15 to
    // 38h-3Fh, where the show's colours are; the 48 registers between hold the BIOS's own.
    LookRegs.ES = look.Segment;
    LookRegs.DX = static_cast<uint16_t>(look.Offset + 1);
    LookRegs.CX = 0x40;
    CallVideo(0x1012);
  }
  // AX=1003h BL=00h: attribute bit 7 to the background (bright backgrounds), through the
  // attribute controller's mode control register.
  if ((flags & LookIceColours) != 0) CallVideo(0x1003);
  // No BIOS service changes the cell width, so the registers are set as the VGA documents
  // them: the clocking mode's bit 0 (8-dot cells) and the clock select of the miscellaneous
  // output register (bits 2-3: 00 the 25.175 MHz clock, 01 the 28.322 MHz one), both under a
  // synchronous reset of the sequencer, so 80 cells of 8 dots keep mode 3's 31.5 kHz lines.
  // The attribute controller's horizontal pel panning counts 8, 0-7 in 9-dot cells and 0-7
  // in 8-dot ones: no shift is 8 in the one and 0 in the other.
  if ((flags & LookEightDots) != 0) {
    const uint8_t misc = static_cast<uint8_t>(ReadPort(MiscOutputRead) & 0xF3);
    WriteSequencer(0x00, 0x01);
    WritePort(SequencerIndex, 0x01);
    WritePort(SequencerData, static_cast<uint8_t>(ReadPort(SequencerData) | 0x01));
    WritePort(MiscOutputWrite, misc);
    WriteSequencer(0x00, 0x03);
    // Reading input status 1 sets the attribute controller to take an index next; 20h in the
    // index keeps the screen on.
    ReadPort(InputStatus1);
    WritePort(AttributeController, 0x33);
    WritePort(AttributeController, 0x00);
  }
}

// A VGA BIOS's mode set puts all of it back at once: the default DAC colours, the attribute
// controller with blink on, 9-dot cells at 28 MHz (and the ROM's character set, which the
// caller replaces). AL bit 7 asks it to leave video memory as it is, since a Ctrl-C end keeps
// the screen; the set homes the cursor, so AH=02h puts it back where it was.
void RestoreLook() {
  if (LookInForce == 0) return;
  LookInForce = 0;
  const uint16_t place = PeekWord(FarAt(BiosDataSegment, 0x50));
  CallVideo(0x0083);
  LookRegs.DX = place;
  CallVideo(0x0200);
}

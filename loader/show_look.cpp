#include "loader/show_look.h"

#include "assets/assets.h"

Registers LookRegs;
uint8_t LookInForce = 0;

namespace {

// The colours mode 3 gives the 16 text colours, 6-bit R, G, B: what the prompt comes back to.
const uint8_t DefaultColours[48] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x2A, 0x00, 0x00, 0x2A, 0x2A, 0x2A, 0x00, 0x00, 0x2A,
    0x00, 0x2A, 0x2A, 0x15, 0x00, 0x2A, 0x2A, 0x2A, 0x15, 0x15, 0x15, 0x15, 0x15, 0x3F, 0x15, 0x3F,
    0x15, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x3F, 0x3F, 0x3F,
};

// Where the next run of colours starts, for SetDacRun.
FarPtr DacColours;

// INT 10h AX=1012h: `count` DAC registers from `first` on, three 6-bit values each, from
// DacColours, which then moves past them.
void SetDacRun(uint8_t first, uint8_t count) {
  LookRegs.AX = 0x1012;
  LookRegs.BX = first;
  LookRegs.CX = count;
  LookRegs.ES = DacColours.Segment;
  LookRegs.DX = DacColours.Offset;
  CallInterrupt(0x10, LookRegs);
  DacColours.Offset = static_cast<uint16_t>(DacColours.Offset + count * 3);
}

// The 16 colours at `colours` into the DAC. Mode 3's attribute controller sends colours 0-5
// to DAC registers 0-5, 6 to 14h, 7 to 07h and 8-15 to 38h-3Fh: four runs of registers, each
// the next colours in order. The map stays as the BIOS set it.
void SetColours(FarPtr colours) {
  DacColours = colours;
  SetDacRun(0x00, 6);
  SetDacRun(0x14, 1);
  SetDacRun(0x07, 1);
  SetDacRun(0x38, 8);
}

// INT 10h AX=1003h: BL 0 gives attribute bit 7 to the background (bright backgrounds), 1
// gives it back to blinking, through the attribute controller's mode control register.
void SetBlink(uint8_t on) {
  LookRegs.AX = 0x1003;
  LookRegs.BX = on;
  CallInterrupt(0x10, LookRegs);
}

constexpr uint16_t SequencerIndex = 0x3C4, SequencerData = 0x3C5;
constexpr uint16_t MiscOutputWrite = 0x3C2, MiscOutputRead = 0x3CC;
constexpr uint16_t InputStatus1 = 0x3DA, AttributeController = 0x3C0;

void WriteSequencer(uint8_t index, uint8_t value) {
  WritePort(SequencerIndex, index);
  WritePort(SequencerData, value);
}

// No BIOS service changes the cell width, so the registers are set as the VGA documents
// them: the clocking mode's bit 0 (8-dot cells) and the clock select of the miscellaneous
// output register (bits 2-3: 00 the 25.175 MHz clock, 01 the 28.322 MHz one), both under a
// synchronous reset of the sequencer, so 80 cells of 8 dots keep mode 3's 31.5 kHz lines. The
// attribute controller's horizontal pel panning counts 8, 0-7 in 9-dot cells and 0-7 in
// 8-dot ones: no shift is 8 in the one and 0 in the other.
void SetCellDots(uint8_t eight) {
  const uint8_t misc = static_cast<uint8_t>(ReadPort(MiscOutputRead) & 0xF3);
  WriteSequencer(0x00, 0x01);
  WritePort(SequencerIndex, 0x01);
  WritePort(SequencerData, static_cast<uint8_t>((ReadPort(SequencerData) & 0xFE) | eight));
  const uint8_t nine = static_cast<uint8_t>(eight ^ 1);
  WritePort(MiscOutputWrite, static_cast<uint8_t>(misc | nine << 2));
  WriteSequencer(0x00, 0x03);
  // Reading input status 1 sets the attribute controller to take an index next; 20h in the
  // index keeps the screen on.
  ReadPort(InputStatus1);
  WritePort(AttributeController, 0x33);
  WritePort(AttributeController, static_cast<uint8_t>(nine << 3));
}

}  // namespace

void SetShowLook() {
  const FarPtr look = FarAddressOf(ShowLook, ShowLookBytes);
  LookInForce = PeekByte(look);
  if ((LookInForce & LookPalette) != 0) SetColours(FarPlus(look, 1));
  if ((LookInForce & LookIceColours) != 0) SetBlink(0);
  if ((LookInForce & LookEightDots) != 0) SetCellDots(1);
}

void RestoreLook() {
  if ((LookInForce & LookPalette) != 0)
    SetColours(FarAddressOf(DefaultColours, sizeof DefaultColours));
  if ((LookInForce & LookIceColours) != 0) SetBlink(1);
  if ((LookInForce & LookEightDots) != 0) SetCellDots(0);
  LookInForce = 0;
}

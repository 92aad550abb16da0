// GBDUMP.COM <file> [W]: writes the state a run of GLOWBUG.COM left behind (video memory, the
// cursor, the rows, the vector table, the type-ahead buffer, the loaded character set) to <file>,
// in the layout of dump_layout.h; with W it then waits for a key (INT 16h), the screen
// untouched, so that a screenshot can be taken. Built with the same toolchain and platform as
// the program.
#include "platform/platform.h"
#include "tests/dos/helpers/dump_layout.h"

namespace {

uint8_t Fields[dump_layout::FieldsEnd];
uint8_t Font[dump_layout::FontBytes];
uint8_t Vectors[dump_layout::VectorsBytes];
uint8_t Look[dump_layout::LookBytes];
char FileName[128];
bool WaitForKey = false;

const FarPtr Bda{BiosDataSegment, 0};

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

uint8_t CrtcRegister(uint8_t index) {
  OutPort(0x3D4, index);
  return ReadPort(0x3D5);
}

void PutWord(uint16_t at, uint16_t value) {
  Fields[at] = LowByte(value);
  Fields[at + 1] = HighByte(value);
}

void PutVector(uint16_t at, uint8_t vector) {
  const FarPtr slot{0, static_cast<uint16_t>(vector * 4)};
  PutWord(at, PeekWord(slot));
  PutWord(static_cast<uint16_t>(at + 2), PeekWord(FarPlus(slot, 2)));
}

// The buffer runs from the word at 0040:0080 to the one at 0040:0082; head and tail at
// 001A and 001C; two bytes a keystroke.
uint16_t KeysInBuffer() {
  const uint16_t start = PeekWord(FarPlus(Bda, 0x80)), end = PeekWord(FarPlus(Bda, 0x82));
  const uint16_t head = PeekWord(FarPlus(Bda, 0x1A)), tail = PeekWord(FarPlus(Bda, 0x1C));
  const uint16_t size = static_cast<uint16_t>(end - start);
  return static_cast<uint16_t>(((tail + size - head) % size) / 2);
}

// Plane 2 is readable at A000h once the sequencer and graphics controller are set for planar
// access; afterwards they go back to what mode 3 has.
void ReadCharacterSet() {
  DisableInterrupts();
  OutPort(0x3C4, 0x02);
  OutPort(0x3C5, 0x04);  // write plane 2 only (nothing is written)
  OutPort(0x3C4, 0x04);
  OutPort(0x3C5, 0x07);  // sequential addressing, no odd/even
  OutPort(0x3CE, 0x04);
  OutPort(0x3CF, 0x02);  // read plane 2
  OutPort(0x3CE, 0x05);
  OutPort(0x3CF, 0x00);  // no odd/even
  OutPort(0x3CE, 0x06);
  OutPort(0x3CF, 0x04);  // A000h, 64 KiB, no chaining
  for (uint16_t code = 0; code < 256; ++code)
    CopyFar(FarAt(0xA000, static_cast<uint16_t>(code * 32)), FarAddressOf(Font + code * 16, 16),
            16);
  OutPort(0x3C4, 0x02);
  OutPort(0x3C5, 0x03);
  OutPort(0x3C4, 0x04);
  OutPort(0x3C5, 0x03);
  OutPort(0x3CE, 0x04);
  OutPort(0x3CF, 0x00);
  OutPort(0x3CE, 0x05);
  OutPort(0x3CF, 0x10);
  OutPort(0x3CE, 0x06);
  OutPort(0x3CF, 0x0E);
  EnableInterrupts();
}

// The colours through the BIOS (AX=1007h, a palette register; AX=1015h, a DAC register), the
// rest through the ports. Reading 3DAh makes 3C0h take an index; 20h in it keeps the screen on.
uint8_t AttributeRegister(uint8_t index) {
  ReadPort(0x3DA);
  OutPort(0x3C0, static_cast<uint8_t>(index | 0x20));
  const uint8_t value = ReadPort(0x3C1);
  ReadPort(0x3DA);
  OutPort(0x3C0, 0x20);
  return value;
}

void ReadLook() {
  for (uint8_t colour = 0; colour < 16; ++colour) {
    Registers regs{};
    regs.AX = 0x1007;
    regs.BX = colour;
    CallInterrupt(0x10, regs);
    const uint8_t dacRegister = HighByte(regs.BX);
    regs = Registers{};
    regs.AX = 0x1015;
    regs.BX = dacRegister;
    CallInterrupt(0x10, regs);
    Look[colour * 3] = HighByte(regs.DX);
    Look[colour * 3 + 1] = HighByte(regs.CX);
    Look[colour * 3 + 2] = LowByte(regs.CX);
  }
  Look[dump_layout::LookColours] = AttributeRegister(0x10);
  Look[dump_layout::LookColours + 1] = AttributeRegister(0x13);
  OutPort(0x3C4, 0x01);
  Look[dump_layout::LookColours + 2] = ReadPort(0x3C5);
  Look[dump_layout::LookColours + 3] = ReadPort(0x3CC);
}

// The first word of the command tail at PSP:0081h.
void TakeFileName(uint16_t psp) {
  const uint8_t length = PeekByte(FarAt(psp, 0x80));
  uint16_t i = 0, n = 0;
  while (i < length && PeekByte(FarAt(psp, static_cast<uint16_t>(0x81 + i))) == ' ') ++i;
  while (i < length && n < sizeof FileName - 1) {
    const uint8_t c = PeekByte(FarAt(psp, static_cast<uint16_t>(0x81 + i++)));
    if (c == ' ' || c == '\r') break;
    FileName[n++] = static_cast<char>(c);
  }
  FileName[n] = 0;
  while (i < length) WaitForKey = WaitForKey || (PeekByte(FarAt(psp, 0x81 + i++)) | 0x20) == 'w';
}

void Write(uint16_t handle, FarPtr data, uint16_t count) {
  Registers regs{};
  regs.AX = 0x4000;
  regs.BX = handle;
  regs.CX = count;
  regs.DS = data.Segment;
  regs.DX = data.Offset;
  CallInterrupt(0x21, regs);
}

}  // namespace

void RunProcess() {
  const uint16_t psp = FarAddressOf(Fields, 1).Segment;
  TakeFileName(psp);

  const char magic[] = "GBDUMP01";
  for (uint16_t i = 0; i < dump_layout::MagicBytes; ++i) Fields[i] = static_cast<uint8_t>(magic[i]);
  PutWord(dump_layout::CursorShape, PeekWord(FarPlus(Bda, 0x60)));
  PutWord(dump_layout::CursorPosition, PeekWord(FarPlus(Bda, 0x50)));
  Fields[dump_layout::LastRow] = PeekByte(FarPlus(Bda, 0x84));
  Fields[dump_layout::VideoMode] = PeekByte(FarPlus(Bda, 0x49));
  PutVector(dump_layout::BreakVector, 0x1B);
  PutVector(dump_layout::CtrlCVector, 0x23);
  PutWord(dump_layout::KeysPending, KeysInBuffer());
  Fields[dump_layout::BreakFlag] = PeekByte(FarPlus(Bda, 0x71));
  Fields[dump_layout::CrtcCursorStart] = CrtcRegister(0x0A);
  Fields[dump_layout::CrtcCursorEnd] = CrtcRegister(0x0B);
  PutWord(dump_layout::CrtcCursorCell, MakeWord(CrtcRegister(0x0E), CrtcRegister(0x0F)));
  for (uint16_t i = 0; i < dump_layout::IntraBytes; ++i)
    Fields[dump_layout::Intra + i] = PeekByte(FarPlus(Bda, static_cast<uint16_t>(0xF0 + i)));
  // Before the file is made: DOS's requests below do not touch the table.
  CopyFar(FarAt(0, 0), FarAddressOf(Vectors, sizeof Vectors), sizeof Vectors);
  ReadCharacterSet();
  ReadLook();

  Registers regs{};
  regs.AX = 0x3C00;  // create, normal attributes
  regs.DS = psp;
  regs.DX = FarAddressOf(FileName, 1).Offset;
  CallInterrupt(0x21, regs);
  if ((regs.Flags & CarryFlag) != 0) ExitToDos(1);
  const uint16_t handle = regs.AX;
  Write(handle, FarAddressOf(Fields, sizeof Fields), sizeof Fields);
  Write(handle, FarAt(ColourTextSegment, 0), dump_layout::VramBytes);
  Write(handle, FarAddressOf(Font, sizeof Font), sizeof Font);
  Write(handle, FarAddressOf(Vectors, sizeof Vectors), sizeof Vectors);
  Write(handle, FarAddressOf(Look, sizeof Look), sizeof Look);
  regs = Registers{};
  regs.AX = 0x3E00;
  regs.BX = handle;
  CallInterrupt(0x21, regs);
  if (WaitForKey) {
    regs = Registers{};
    CallInterrupt(0x16, regs);  // AH=00h: the next keystroke, taken
  }
  ExitToDos(0);
}

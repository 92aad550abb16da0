// INT 10h, the video BIOS of a VGA: AH = 00h set mode, 01h cursor type (kept at 0040:0060 as
// given, drawn as the VGA BIOS emulates the CGA's cursor on 16-line cells), 02h/03h cursor
// position, 06h scroll up, 08h character and attribute at the cursor, 0Fh current mode,
// AX = 1003h blink or bright backgrounds, 1010h/1012h set one or a block of DAC registers,
// 1015h/1017h read them, 1110h load a user character set, and AX = 1A00h read the display
// combination code as the configured adapter's BIOS answers it. Anything else returns as the BIOS
// would for a function it leaves alone: with nothing changed.
#include <cstring>

#include "platform/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/services.h"

namespace pc {

namespace {

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}
uint16_t TextSegment(uint8_t mode) {
  return mode == 7 ? 0xB000 : ColourTextSegment;
}
uint8_t Columns(const Machine& m) {
  return m.memory().Read(BdaAt(BdaColumns));
}

struct CursorLines {
  uint8_t start, end;
};

// The cursor type the BIOS programs for a character height: two lines near the bottom.
uint16_t DefaultCursor(uint8_t height) {
  return MakeWord(static_cast<uint8_t>(height - 3), static_cast<uint8_t>(height - 2));
}

// The CRTC's cursor lines for a cursor type given in the CGA's 8-line terms, as the VGA
// BIOS emulates the CGA cursor on taller characters (0040:0087 bit 0 clear): a line pair
// near the bottom stays near the bottom, a block stays a block, a half block a half block.
CursorLines EmulatedCursor(uint8_t start, uint8_t end, uint8_t height) {
  const int last = height - 1;
  if ((start & 0x60) == 0x20) return CursorLines{0x1E, 0x00};  // hidden: start past end
  if (((start | end) & 0xE0) != 0 || height <= 8) return CursorLines{start, end};
  int first = start, final = end;
  if (final < first) {
    if (final != 0) {
      first = final;
      final = last;
    }
  } else if ((first | final) >= last || final != last - 1 || first != last) {
    if (final > 3) {
      if (first + 2 < final) {
        if (first > 2) first = (last + 1) / 2;
        final = last;
      } else {
        first = first - final + last;
        final = last;
        if (last > 0x0C) {
          --first;
          --final;
        }
      }
    }
  }
  return CursorLines{static_cast<uint8_t>(first), static_cast<uint8_t>(final)};
}

void SetCursorType(Machine& m, uint16_t cx) {
  m.memory().WriteWord(BdaAt(BdaCursorType), cx);
  Vga& vga = m.vga();
  const bool emulate =
      (m.memory().Read(BdaAt(BdaVideoControl)) & 0x01) == 0 && IsTextMode(vga.mode);
  const CursorLines lines = emulate ? EmulatedCursor(HighByte(cx), LowByte(cx), vga.charHeight)
                                    : CursorLines{HighByte(cx), LowByte(cx)};
  vga.cursorStart = lines.start & 0x1F;
  vga.cursorEnd = lines.end & 0x1F;
  // CRTC 0Ah bit 5 turns the cursor off.
  vga.cursorDisabled = (lines.start & 0x20) != 0;
}

FarPtr CellAddress(const Machine& m, uint8_t page, uint8_t row, uint8_t column) {
  const uint16_t pageSize = m.memory().ReadWord(BdaAt(BdaPageSize));
  const uint16_t offset = static_cast<uint16_t>(page * pageSize + (row * Columns(m) + column) * 2);
  return FarPtr{TextSegment(m.vga().mode), offset};
}

void SetCursorPosition(Machine& m, uint8_t page, uint16_t dx) {
  m.memory().WriteWord(BdaAt(static_cast<uint16_t>(BdaCursorPositions + 2 * (page & 7))), dx);
  if (page == m.memory().Read(BdaAt(BdaActivePage)))
    m.vga().cursorLocation = static_cast<uint16_t>(HighByte(dx) * Columns(m) + LowByte(dx));
}

void ScrollUp(Machine& m, const Registers& regs) {
  if (!IsTextMode(m.vga().mode)) return;
  const uint8_t page = m.memory().Read(BdaAt(BdaActivePage));
  const int top = HighByte(regs.CX), left = LowByte(regs.CX);
  const int bottom = HighByte(regs.DX), right = LowByte(regs.DX);
  const int lastColumn = Columns(m) - 1;
  const int lastRow = m.memory().Read(BdaAt(BdaLastRow)) ? m.memory().Read(BdaAt(BdaLastRow)) : 24;
  const int r1 = bottom > lastRow ? lastRow : bottom;
  const int c1 = right > lastColumn ? lastColumn : right;
  if (top > r1 || left > c1) return;
  const int height = r1 - top + 1;
  int lines = LowByte(regs.AX);
  if (lines == 0 || lines > height) lines = height;
  const uint16_t blank = MakeWord(HighByte(regs.BX), ' ');
  Memory& memory = m.memory();
  for (int row = top; row <= r1; ++row) {
    for (int column = left; column <= c1; ++column) {
      const FarPtr to =
          CellAddress(m, page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
      const int from = row + lines;
      const uint16_t cell = from <= r1
                                ? memory.ReadWord(CellAddress(m, page, static_cast<uint8_t>(from),
                                                              static_cast<uint8_t>(column)))
                                : blank;
      memory.WriteWord(to, cell);
    }
  }
}

// AX = 1110h: the glyphs go into block 0 of plane 2 and the display is set up for their
// height as a mode set would do it, without clearing video memory: the rows are recounted
// and the cursor gets the default shape for the new height, which also shows it again.
void LoadUserFont(Machine& m, const Registers& regs) {
  const uint8_t height = HighByte(regs.BX);
  const uint8_t block = LowByte(regs.BX);
  Vga& vga = m.vga();
  if (height == 0 || height > 32) return;
  if ((block & 7) == 0) {
    const FarPtr table{regs.ES, regs.BP};
    for (uint32_t i = 0; i < regs.CX; ++i) {
      const uint32_t code = regs.DX + i;
      if (code > 255) break;
      uint8_t* slot = &vga.plane2[code * Vga::GlyphSlot];
      std::memset(slot, 0, Vga::GlyphSlot);
      for (int row = 0; row < height; ++row)
        slot[row] = m.memory().Read(FarPlus(table, static_cast<uint16_t>(i * height + row)));
    }
  }
  if (LowByte(regs.AX) == 0x10) {
    vga.charHeight = height;
    m.memory().Write(BdaAt(BdaLastRow), static_cast<uint8_t>(Mode3PictureHeight / height - 1));
    m.memory().WriteWord(BdaAt(BdaCharacterHeight), height);
    SetCursorType(m, DefaultCursor(height));
  }
}

// AH = 10h: the attribute controller's blink bit and the DAC, as a VGA BIOS serves them. The
// DAC takes 6 bits a component; the BIOS passes the low 6 of each byte.
void PaletteService(Machine& m, Registers& regs) {
  Vga& vga = m.vga();
  const auto dacAt = [](uint32_t reg) { return static_cast<size_t>(reg & 0xFF) * 3; };
  switch (LowByte(regs.AX)) {
    case 0x03:
      // BL 0: attribute bit 7 selects the bright backgrounds; 1: it blinks.
      if (LowByte(regs.BX) <= 1)
        vga.attributeMode = static_cast<uint8_t>((vga.attributeMode & ~0x08) |
                                                 (LowByte(regs.BX) == 1 ? 0x08 : 0x00));
      return;
    case 0x10: {
      const size_t at = dacAt(regs.BX);
      vga.dac[at] = HighByte(regs.DX) & 0x3F;
      vga.dac[at + 1] = HighByte(regs.CX) & 0x3F;
      vga.dac[at + 2] = LowByte(regs.CX) & 0x3F;
      return;
    }
    case 0x12:
      for (uint32_t i = 0; i < regs.CX && regs.BX + i < 256; ++i)
        for (uint16_t c = 0; c < 3; ++c)
          vga.dac[dacAt(regs.BX + i) + c] =
              m.memory().Read(FarPtr{regs.ES, static_cast<uint16_t>(regs.DX + i * 3 + c)}) & 0x3F;
      return;
    case 0x15: {
      const size_t at = dacAt(regs.BX);
      regs.DX = MakeWord(vga.dac[at], LowByte(regs.DX));
      regs.CX = MakeWord(vga.dac[at + 1], vga.dac[at + 2]);
      return;
    }
    case 0x17:
      for (uint32_t i = 0; i < regs.CX && regs.BX + i < 256; ++i)
        for (uint16_t c = 0; c < 3; ++c)
          m.memory().Write(FarPtr{regs.ES, static_cast<uint16_t>(regs.DX + i * 3 + c)},
                           vga.dac[dacAt(regs.BX + i) + c]);
      return;
    default:
      return;
  }
}

}  // namespace

void SetVideoMode(Machine& m, uint8_t al) {
  const uint8_t mode = al & 0x7F;
  const bool keepMemory = (al & 0x80) != 0;
  Memory& memory = m.memory();
  Vga& vga = m.vga();
  vga.mode = mode;
  const bool text = IsTextMode(mode);
  const uint8_t columns =
      (mode <= 1 || mode == 0x04 || mode == 0x05 || mode == 0x0D || mode == 0x13) ? 40 : 80;
  memory.Write(BdaAt(BdaVideoMode), mode);
  memory.WriteWord(BdaAt(BdaColumns), columns);
  const uint16_t pageSize = columns == 80 ? 0x1000 : 0x0800;
  memory.WriteWord(BdaAt(BdaPageSize), text ? pageSize : 0);
  memory.WriteWord(BdaAt(BdaPageStart), 0);
  for (int page = 0; page < 8; ++page)
    memory.WriteWord(BdaAt(static_cast<uint16_t>(BdaCursorPositions + 2 * page)), 0);
  memory.Write(BdaAt(BdaActivePage), 0);
  memory.WriteWord(BdaAt(BdaCrtcPort), mode == 7 ? 0x03B4 : 0x03D4);
  memory.Write(BdaAt(BdaLastRow), 24);
  memory.WriteWord(BdaAt(BdaCharacterHeight), 16);
  vga.charHeight = 16;
  vga.cursorLocation = 0;
  // Every mode set loads the default colours, turns blinking on and programs 9-dot cells at
  // 28 MHz for the text modes; the graphics modes the program meets are only ever left.
  vga.SetMode3Registers();
  SetCursorType(m, DefaultCursor(16));
  if (m.config().romFont != nullptr) {
    for (int code = 0; code < 256; ++code) {
      uint8_t* slot = &vga.plane2[static_cast<size_t>(code) * Vga::GlyphSlot];
      std::memset(slot, 0, Vga::GlyphSlot);
      std::memcpy(slot, m.config().romFont + code * 16, 16);
    }
  }
  if (keepMemory) return;
  uint8_t* ram = memory.Ram();
  if (text) {
    const uint32_t base = TextSegment(mode) * 16u;
    for (uint32_t i = 0; i < 0x8000; i += 2) {
      ram[base + i] = ' ';
      ram[base + i + 1] = 0x07;
    }
  } else {
    std::memset(ram + 0xA0000, 0, 0x10000);
  }
}

void VideoBios(Machine& m, Registers& regs) {
  Memory& memory = m.memory();
  switch (HighByte(regs.AX)) {
    case 0x00:
      SetVideoMode(m, LowByte(regs.AX));
      return;
    case 0x01:
      SetCursorType(m, regs.CX);
      return;
    case 0x02:
      SetCursorPosition(m, HighByte(regs.BX), regs.DX);
      return;
    case 0x03: {
      const uint8_t page = HighByte(regs.BX) & 7;
      regs.DX = memory.ReadWord(BdaAt(static_cast<uint16_t>(BdaCursorPositions + 2 * page)));
      regs.CX = memory.ReadWord(BdaAt(BdaCursorType));
      return;
    }
    case 0x06:
      ScrollUp(m, regs);
      return;
    case 0x08: {
      if (!IsTextMode(m.vga().mode)) {
        regs.AX = 0;
        return;
      }
      const uint8_t page = HighByte(regs.BX) & 7;
      const uint16_t dx =
          memory.ReadWord(BdaAt(static_cast<uint16_t>(BdaCursorPositions + 2 * page)));
      regs.AX = memory.ReadWord(CellAddress(m, page, HighByte(dx), LowByte(dx)));
      return;
    }
    case 0x0F:
      regs.AX = MakeWord(Columns(m), memory.Read(BdaAt(BdaVideoMode)));
      regs.BX = MakeWord(memory.Read(BdaAt(BdaActivePage)), LowByte(regs.BX));
      return;
    case 0x10:
      PaletteService(m, regs);
      return;
    case 0x11:
      if (LowByte(regs.AX) == 0x10 || LowByte(regs.AX) == 0x00) LoadUserFont(m, regs);
      return;
    case 0x1A:
      // A VGA BIOS: AL = 1Ah, BL = 08h (VGA with a colour monitor) active, BH = 00h (no
      // second display). The EGA's, the CGA's and the MDA's BIOS have no function 1Ah.
      if (LowByte(regs.AX) == 0x00 && m.config().adapter == AdapterVga) {
        regs.AX = 0x001A;
        regs.BX = 0x0008;
      }
      return;
    default:
      return;
  }
}

}  // namespace pc

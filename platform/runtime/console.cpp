// The console: text written straight into the colour text page at the BIOS cursor, inside
// the console window, in the current text attribute.
#include "platform/bios_data.h"
#include "platform/runtime/runtime.h"

uint8_t TextAttr = 0x07;
uint8_t WindowLeft = 0, WindowTop = 0, WindowRight = 79, WindowBottom = 24;

namespace {

struct CursorPlace {
  uint8_t Row;
  uint8_t Column;
};

CursorPlace GetCursor() {
  Registers regs{};
  regs.AX = 0x0300;
  regs.BX = 0x0000;
  CallInterrupt(0x10, regs);
  return CursorPlace{HighByte(regs.DX), LowByte(regs.DX)};
}

void SetCursor(CursorPlace place) {
  Registers regs{};
  regs.AX = 0x0200;
  regs.BX = 0x0000;
  regs.DX = MakeWord(place.Row, place.Column);
  CallInterrupt(0x10, regs);
}

// INT 10h AH=06h: the window moves up `lines` rows (0: all of it) and the rows that come in
// at the bottom are blanks in TextAttr.
void ScrollWindowUp(uint8_t lines) {
  Registers regs{};
  regs.AX = MakeWord(0x06, lines);
  regs.BX = MakeWord(TextAttr, 0);
  regs.CX = MakeWord(WindowTop, WindowLeft);
  regs.DX = MakeWord(WindowBottom, WindowRight);
  CallInterrupt(0x10, regs);
}

uint16_t ScreenColumns() {
  return PeekWord(BdaAt(BdaColumns));
}

void StoreCell(CursorPlace place, char character) {
  const uint16_t cell = static_cast<uint16_t>(place.Row * ScreenColumns() + place.Column);
  PokeWord(FarAt(ColourTextSegment, static_cast<uint16_t>(cell * 2)),
           MakeWord(TextAttr, static_cast<uint8_t>(character)));
}

// After a Ctrl-Break that reached the console's own handler the next output ends the run.
void ActOnBreak() {
  if (!TakeConsoleBreak()) return;
  Registers regs{};
  regs.AX = 0x0C00;  // flush the type-ahead buffer, read nothing
  CallInterrupt(0x21, regs);
  WriteText("^C\r\n");
  EndAfterCtrlC();
}

uint16_t LengthOf(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

void ClearScreen() {
  NoteConsole(ConsoleClear, nullptr, 0, 0);
  ScrollWindowUp(0);
  SetCursor(CursorPlace{WindowTop, WindowLeft});
}

void TextColor(uint8_t colour) {
  NoteConsole(ConsoleTextColor, nullptr, 0, colour);
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | colour);
}

void WriteText(const char* text) {
  ActOnBreak();
  NoteConsole(ConsoleWrite, text, LengthOf(text), 0);
  CursorPlace place = GetCursor();
  for (const char* c = text; *c != 0; ++c) {
    switch (*c) {
      case '\r':
        place.Column = WindowLeft;
        break;
      case '\n':
        if (place.Row < WindowBottom)
          ++place.Row;
        else
          ScrollWindowUp(1);
        break;
      default:
        StoreCell(place, *c);
        if (place.Column < WindowRight) {
          ++place.Column;
        } else {
          place.Column = WindowLeft;
          if (place.Row < WindowBottom)
            ++place.Row;
          else
            ScrollWindowUp(1);
        }
        break;
    }
  }
  SetCursor(place);
}

void WriteLineEnd() {
  ActOnBreak();
  NoteConsole(ConsoleLineEnd, nullptr, 0, 0);
  CursorPlace place = GetCursor();
  place.Column = WindowLeft;
  if (place.Row < WindowBottom)
    ++place.Row;
  else
    ScrollWindowUp(1);
  SetCursor(place);
}

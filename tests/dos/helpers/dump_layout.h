// The file GBDUMP.COM writes: the machine's state after a run, as the DOSBox tests read it.
// All numbers little-endian.
#pragma once

#include <stdint.h>

namespace dump_layout {

constexpr uint16_t MagicBytes = 8;  // "GBDUMP01"
// The fields, from offset 8 on:
constexpr uint16_t CursorShape = 8;       // word at 0040:0060: CL (end line) low, CH high
constexpr uint16_t CursorPosition = 10;   // word at 0040:0050: column low, row high (page 0)
constexpr uint16_t LastRow = 12;          // byte at 0040:0084: rows - 1
constexpr uint16_t VideoMode = 13;        // byte at 0040:0049
constexpr uint16_t BreakVector = 14;      // INT 1Bh: offset, segment
constexpr uint16_t CtrlCVector = 18;      // INT 23h: offset, segment
constexpr uint16_t KeysPending = 22;      // word: keystrokes in the type-ahead buffer
constexpr uint16_t BreakFlag = 24;        // byte at 0040:0071
constexpr uint16_t CrtcCursorStart = 25;  // CRTC register 0Ah: bit 5 disables the cursor
constexpr uint16_t CrtcCursorEnd = 26;    // CRTC register 0Bh
constexpr uint16_t CrtcCursorCell = 28;   // word: CRTC registers 0Eh (high), 0Fh (low)
constexpr uint16_t BreaksAtTicks = 30;    // word at 0040:00F0, counted by GBBREAK.COM
constexpr uint16_t BreaksAtCursor = 32;   // word at 0040:00F2, counted by GBBREAK.COM
constexpr uint16_t FieldsEnd = 40;
constexpr uint16_t Vram = 40;  // B800:0000-1FFF
constexpr uint16_t VramBytes = 8192;
constexpr uint16_t Font = Vram + VramBytes;  // plane 2: 256 glyphs, the first 16 of 32 bytes
constexpr uint16_t FontBytes = 4096;
constexpr uint16_t FileBytes = Font + FontBytes;

}  // namespace dump_layout

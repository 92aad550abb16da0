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
// The intra-application area 0040:00F0-00FF, where the resident helpers count:
constexpr uint16_t Intra = 30;
constexpr uint16_t IntraBytes = 16;
constexpr uint16_t BreaksAtTicks = Intra + 0;   // GBBREAK.COM: breaks raised at timer ticks
constexpr uint16_t BreaksAtCursor = Intra + 2;  // GBBREAK.COM: at set-cursor-shape requests
                                                // (GBBREAK N: at the N-th vector request)
constexpr uint16_t RequestSegment = Intra + 4;  // GBBREAK N: the CS that made that request
// GBFRAMES.COM (bench/dos), never loaded beside GBBREAK N: INT 15h AH=86h waits, those that begin a
// band frame, the BIOS tick (low word of 0040:006C) at the 1st and the 401st of them, at the first
// wait that begins a wipe step and at the latest.
constexpr uint16_t Waits = Intra + 4;
constexpr uint16_t FrameWaits = Intra + 6;
constexpr uint16_t TickAtFirstFrame = Intra + 8;
constexpr uint16_t TickAtFrame401 = Intra + 10;
constexpr uint16_t TickAtFirstStep = Intra + 12;
constexpr uint16_t TickAtLatestStep = Intra + 14;
constexpr uint16_t FieldsEnd = 48;
constexpr uint16_t Vram = 48;  // B800:0000-1FFF
constexpr uint16_t VramBytes = 8192;
constexpr uint16_t Font = Vram + VramBytes;  // plane 2: 256 glyphs, the first 16 of 32 bytes
constexpr uint16_t FontBytes = 4096;
constexpr uint16_t Vectors = Font + FontBytes;  // 0000:0000-03FF, all 256 vectors
constexpr uint16_t VectorsBytes = 1024;
// The VGA's look: the 16 text colours as the DAC shows them through the attribute
// controller's map (6-bit R, G, B), its mode control and horizontal pel panning registers,
// the sequencer's clocking mode and the miscellaneous output register.
constexpr uint16_t Look = Vectors + VectorsBytes;
constexpr uint16_t LookColours = 48;
constexpr uint16_t LookBytes = LookColours + 4;
constexpr uint16_t FileBytes = Look + LookBytes;

}  // namespace dump_layout

// The BIOS data area at 0040:0000: the places in it that the program's runtime reads and the
// software PC's BIOS keeps, named once for both. Plain constants; it compiles for DOS as is.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// The keyboard: the shift flags, the lock keys held and the pause, the number typed on the
// keypad with Alt, and the type-ahead buffer (head and tail point into 001E-003D, or into the
// buffer that 0080-0082 bound), and the last prefix byte the keyboard sent.
constexpr uint16_t BdaShiftFlags = 0x17;
constexpr uint16_t BdaShiftKeysHeld = 0x18;
constexpr uint16_t BdaAltKeypad = 0x19;
constexpr uint16_t BdaKeyboardHead = 0x1A;
constexpr uint16_t BdaKeyboardTail = 0x1C;
constexpr uint16_t BdaKeyboardBuffer = 0x1E;
constexpr uint16_t BdaKeyboardBufferEnd = 0x3E;
constexpr uint16_t BdaBufferStart = 0x80;
constexpr uint16_t BdaBufferEnd = 0x82;
constexpr uint16_t BdaKeyboardStatus = 0x96;

// The display: the mode, the columns (a word), the page size and start, the cursor of each
// of the eight pages (column low, row high), the cursor type asked for (end line low, start
// line high), the active page, the CRTC's port, the last row (rows - 1; 0 on BIOSes that never set
// it), the character height and the EGA/VGA control bits.
constexpr uint16_t BdaVideoMode = 0x49;
constexpr uint16_t BdaColumns = 0x4A;
constexpr uint16_t BdaPageSize = 0x4C;
constexpr uint16_t BdaPageStart = 0x4E;
constexpr uint16_t BdaCursorPositions = 0x50;
constexpr uint16_t BdaCursorType = 0x60;
constexpr uint16_t BdaActivePage = 0x62;
constexpr uint16_t BdaCrtcPort = 0x63;
constexpr uint16_t BdaLastRow = 0x84;
constexpr uint16_t BdaCharacterHeight = 0x85;
constexpr uint16_t BdaVideoControl = 0x87;

// Bit 7 set by the BIOS at a Ctrl-Break, before it issues INT 1Bh.
constexpr uint16_t BdaBreakFlag = 0x71;

inline FarPtr BdaAt(uint16_t offset) {
  return FarAt(BiosDataSegment, offset);
}

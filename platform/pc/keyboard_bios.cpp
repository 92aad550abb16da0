// IRQ 1, the BIOS keyboard interrupt of an AT with an enhanced keyboard: each set-1 byte the
// controller delivers (now at port 60h) updates the shift states at 0040:0017-0018 and turns
// key presses into scan/ASCII words in the type-ahead buffer at 0040:001E-003D.
//   Ctrl+Break (E0 46, or Ctrl+Scroll Lock): the buffer is emptied, the word 0000h stored,
//     0040:0071 set to 80h and INT 1Bh issued.
//   Pause (E1 1D 45): the BIOS holds the machine in its handler until the next key goes down.
//   Alt with the keypad's digits: the number typed is kept at 0040:0019 (modulo 256) and, when
//     Alt comes up, stored as the character of that code with scan code 0.
#include <cstdint>

#include "platform/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_services.h"
#include "platform/pc/services.h"
#include "platform/pc/set1.h"

namespace pc {

namespace {

// Shift flags at 0040:0017.
constexpr uint8_t RightShift = 0x01, LeftShift = 0x02, CtrlDown = 0x04, AltDown = 0x08;
constexpr uint8_t ScrollActive = 0x10, NumActive = 0x20, CapsActive = 0x40, InsertActive = 0x80;
// 0040:0018: the lock keys held, and the pause.
constexpr uint8_t Paused = 0x08;
// 0040:0096: the prefix that came before this byte.
constexpr uint8_t LastE1 = 0x01, LastE0 = 0x02;

// The words a key stores: plain, with Shift, with Ctrl, with Alt; 0 stores nothing.
struct KeyWords {
  uint16_t plain, shift, ctrl, alt;
};

// IBM AT BIOS translation for the set-1 make codes 00h-58h.
constexpr KeyWords Translation[0x59] = {
    {0, 0, 0, 0},                      // 00
    {0x011B, 0x011B, 0x011B, 0x0100},  // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},       // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},  // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},  // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},  // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},  // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},  // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},  // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},  // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},  // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},  // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // 1C Enter
    {0, 0, 0, 0},                      // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},  // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},  // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},  // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},  // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},  // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},  // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},  // 26 l
    {0x273B, 0x273A, 0, 0x2700},       // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},       // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},       // 29 ` ~
    {0, 0, 0, 0},                      // 2A Left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},  // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},  // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},  // 32 m
    {0x332C, 0x333C, 0, 0x3300},       // 33 , <
    {0x342E, 0x343E, 0, 0x3400},       // 34 . >
    {0x352F, 0x353F, 0, 0x3500},       // 35 / ?
    {0, 0, 0, 0},                      // 36 Right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // 37 keypad *
    {0, 0, 0, 0},                      // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // 39 Space
    {0, 0, 0, 0},                      // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // 44 F10
    {0, 0, 0, 0},                      // 45 Num Lock
    {0, 0, 0, 0},                      // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},       // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, 0},       // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, 0},       // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},       // 4B keypad 4 Left
    {0x4C00, 0x4C35, 0x8F00, 0},       // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},       // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},       // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, 0},       // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, 0},       // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, 0},       // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, 0},       // 53 keypad . Del
    {0, 0, 0, 0},                      // 54 SysRq
    {0, 0, 0, 0},                      // 55
    {0x565C, 0x567C, 0, 0},            // 56 the 102nd key \ |
    {0x8500, 0x8700, 0x8900, 0x8B00},  // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // 58 F12
};

uint8_t ReadBda(const Machine& m, uint16_t offset) {
  return m.memory().Read(BdaAt(offset));
}
void WriteBda(Machine& m, uint16_t offset, uint8_t value) {
  m.memory().Write(BdaAt(offset), value);
}
uint16_t ReadBdaWord(const Machine& m, uint16_t offset) {
  return m.memory().ReadWord(BdaAt(offset));
}
void WriteBdaWord(Machine& m, uint16_t offset, uint16_t value) {
  m.memory().WriteWord(BdaAt(offset), value);
}

uint16_t NextSlot(const Machine& m, uint16_t at) {
  const uint16_t next = static_cast<uint16_t>(at + 2);
  return next >= ReadBdaWord(m, BdaBufferEnd) ? ReadBdaWord(m, BdaBufferStart) : next;
}

void Store(Machine& m, uint16_t word) {
  const uint16_t tail = ReadBdaWord(m, BdaKeyboardTail);
  const uint16_t next = NextSlot(m, tail);
  if (next == ReadBdaWord(m, BdaKeyboardHead)) return;  // full: the BIOS beeps and drops the key
  WriteBdaWord(m, tail, word);
  WriteBdaWord(m, BdaKeyboardTail, next);
}

bool IsLetter(uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}
// The digit of a keypad key, -1 for the keypad's other keys and for any other key.
int KeypadDigit(uint8_t scan) {
  static constexpr uint8_t Digits[10] = {set1::Keypad0, set1::Keypad1, set1::Keypad2, set1::Keypad3,
                                         set1::Keypad4, set1::Keypad5, set1::Keypad6, set1::Keypad7,
                                         set1::Keypad8, set1::Keypad9};
  for (int d = 0; d < 10; ++d)
    if (Digits[d] == scan) return d;
  return -1;
}

bool IsKeypad(uint8_t scan) {
  return scan >= set1::Keypad7 && scan <= set1::KeypadDot && scan != set1::KeypadMinus &&
         scan != set1::KeypadPlus;
}

uint16_t Translate(uint8_t scan, uint8_t shifts, bool extended) {
  if (scan >= sizeof Translation / sizeof Translation[0]) return 0;
  const KeyWords& k = Translation[scan];
  const bool shifted = (shifts & (LeftShift | RightShift)) != 0;
  if (extended) {
    // The grey keys: keypad Enter and /, and the cursor block, marked E0h in the low byte.
    if (scan == set1::Enter) return (shifts & CtrlDown) ? 0xE00A : 0xE00D;
    if (scan == set1::Slash)
      return (shifts & AltDown) ? 0xA400 : (shifts & CtrlDown) ? 0x9500 : 0xE02F;
    if (!IsKeypad(scan)) return 0;
    if (shifts & AltDown) return static_cast<uint16_t>((scan + 0x50) << 8);
    if (shifts & CtrlDown) return static_cast<uint16_t>(k.ctrl | 0x00E0);
    return static_cast<uint16_t>(k.plain | 0x00E0);
  }
  if (shifts & AltDown) return k.alt;
  if (shifts & CtrlDown) return k.ctrl;
  bool upper = shifted;
  if (IsLetter(scan) && (shifts & CapsActive)) upper = !upper;
  if (IsKeypad(scan) && (shifts & NumActive)) upper = !upper;
  return upper ? k.shift : k.plain;
}

void CtrlBreak(Machine& m) {
  EmptyTypeAhead(m);
  Store(m, 0x0000);
  WriteBda(m, BdaBreakFlag, 0x80);
  MachineServices(m).Raise(0x1B);
}

}  // namespace

void KeyboardBiosPowerOn(Machine& m) {
  WriteBdaWord(m, BdaKeyboardHead, BdaKeyboardBuffer);
  WriteBdaWord(m, BdaKeyboardTail, BdaKeyboardBuffer);
  WriteBdaWord(m, BdaBufferStart, BdaKeyboardBuffer);
  WriteBdaWord(m, BdaBufferEnd, BdaKeyboardBufferEnd);
}

int TypeAheadCount(const Machine& m) {
  const uint16_t start = ReadBdaWord(m, BdaBufferStart), end = ReadBdaWord(m, BdaBufferEnd);
  const int size = (end - start) / 2;
  const int count = (ReadBdaWord(m, BdaKeyboardTail) - ReadBdaWord(m, BdaKeyboardHead)) / 2;
  return count < 0 ? count + size : count;
}

bool PeekTypeAhead(const Machine& m, uint16_t& word) {
  const uint16_t head = ReadBdaWord(m, BdaKeyboardHead);
  if (head == ReadBdaWord(m, BdaKeyboardTail)) return false;
  word = ReadBdaWord(m, head);
  return true;
}

void TakeTypeAhead(Machine& m) {
  const uint16_t head = ReadBdaWord(m, BdaKeyboardHead);
  if (head != ReadBdaWord(m, BdaKeyboardTail)) WriteBdaWord(m, BdaKeyboardHead, NextSlot(m, head));
}

void EmptyTypeAhead(Machine& m) {
  WriteBdaWord(m, BdaKeyboardHead, ReadBdaWord(m, BdaKeyboardTail));
}

void KeyboardInterrupt(Machine& m, uint8_t byte) {
  const uint8_t prefix = ReadBda(m, BdaKeyboardStatus);
  if (byte == set1::ExtendedPrefix || byte == set1::PausePrefix) {
    WriteBda(m, BdaKeyboardStatus,
             static_cast<uint8_t>((prefix & ~(LastE0 | LastE1)) |
                                  (byte == set1::ExtendedPrefix ? LastE0 : LastE1)));
    return;
  }
  WriteBda(m, BdaKeyboardStatus, static_cast<uint8_t>(prefix & ~(LastE0 | LastE1)));
  const bool extended = (prefix & LastE0) != 0;
  const bool afterE1 = (prefix & LastE1) != 0;
  const bool release = (byte & set1::ReleaseBit) != 0;
  const uint8_t scan = set1::MakeOf(byte);
  uint8_t shifts = ReadBda(m, BdaShiftFlags);
  uint8_t held = ReadBda(m, BdaShiftKeysHeld);

  // The E1 sequence of Pause carries a Ctrl code that is not the Ctrl key; its 45h is Pause.
  if (afterE1) {
    if (scan == set1::Ctrl)
      WriteBda(m, BdaKeyboardStatus, static_cast<uint8_t>(ReadBda(m, BdaKeyboardStatus) | LastE1));
    if (scan == set1::NumLock && !release && (held & Paused) == 0) {
      WriteBda(m, BdaShiftKeysHeld, static_cast<uint8_t>(held | Paused));
      while (ReadBda(m, BdaShiftKeysHeld) & Paused) MachineServices(m).IdleForInput();
    }
    return;
  }
  // The shift keys the E0 prefix fakes around the grey keys change nothing.
  if (extended && (scan == set1::LeftShift || scan == set1::RightShift)) return;

  uint8_t altTyped = 0;
  auto toggle = [&](uint8_t heldBit, uint8_t activeBit) {
    if (release) {
      held = static_cast<uint8_t>(held & ~heldBit);
    } else if ((held & heldBit) == 0) {
      held = static_cast<uint8_t>(held | heldBit);
      shifts = static_cast<uint8_t>(shifts ^ activeBit);
    }
  };
  switch (scan) {
    case set1::LeftShift:
      shifts = release ? shifts & ~LeftShift : shifts | LeftShift;
      break;
    case set1::RightShift:
      shifts = release ? shifts & ~RightShift : shifts | RightShift;
      break;
    case set1::Ctrl:
      shifts = release ? shifts & ~CtrlDown : shifts | CtrlDown;
      break;
    case set1::Alt:
      shifts = release ? shifts & ~AltDown : shifts | AltDown;
      if (release) {
        altTyped = ReadBda(m, BdaAltKeypad);
        WriteBda(m, BdaAltKeypad, 0);
      }
      break;
    case set1::CapsLock:
      toggle(0x40, CapsActive);
      break;
    case set1::NumLock:
      toggle(0x20, NumActive);
      break;
    case set1::ScrollLock:
      if (!extended && (shifts & CtrlDown) == 0) toggle(0x10, ScrollActive);
      break;
    default:
      break;
  }
  WriteBda(m, BdaShiftFlags, shifts);
  WriteBda(m, BdaShiftKeysHeld, held);
  if (release) {
    if (altTyped != 0) Store(m, altTyped);
    return;
  }

  const bool modifier = scan == set1::LeftShift || scan == set1::RightShift || scan == set1::Ctrl ||
                        scan == set1::Alt || scan == set1::CapsLock || scan == set1::NumLock;
  // The first key that goes down during a pause ends it and is used up.
  if (held & Paused) {
    if (!modifier) WriteBda(m, BdaShiftKeysHeld, static_cast<uint8_t>(held & ~Paused));
    return;
  }
  if (scan == set1::ScrollLock && (shifts & CtrlDown)) return CtrlBreak(m);
  if (modifier || scan == set1::ScrollLock) return;
  const int digit = extended ? -1 : KeypadDigit(scan);
  if (digit >= 0 && (shifts & (AltDown | CtrlDown)) == AltDown) {
    WriteBda(m, BdaAltKeypad, static_cast<uint8_t>(ReadBda(m, BdaAltKeypad) * 10 + digit));
    return;
  }
  if (scan == set1::Keypad0 && (shifts & (CtrlDown | AltDown)) == 0 &&
      (!(shifts & (LeftShift | RightShift | NumActive)) || extended))
    WriteBda(m, BdaShiftFlags, static_cast<uint8_t>(shifts ^ InsertActive));
  const uint16_t stored = Translate(scan, shifts, extended);
  if (stored != 0) Store(m, stored);
}

}  // namespace pc

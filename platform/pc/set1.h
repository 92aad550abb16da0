// Scan code set 1, the bytes an AT keyboard behind its controller delivers to port 60h: a
// key's make code (below 80h) when it goes down and again at every typematic repeat, the
// same code with the release bit when it comes up. The grey keys the enhanced keyboard
// added send an E0h byte before each code; Pause sends one E1h sequence, make and break at
// once. A code here is a make code, with E0h in the high byte for an extended key.
#pragma once

#include <cstdint>

namespace pc::set1 {

constexpr uint8_t ReleaseBit = 0x80;
constexpr uint8_t ExtendedPrefix = 0xE0;
constexpr uint8_t PausePrefix = 0xE1;

// The make codes the machine's own parts and the hosts name.
constexpr uint8_t Esc = 0x01;
constexpr uint8_t Backspace = 0x0E;
constexpr uint8_t Tab = 0x0F;
constexpr uint8_t Enter = 0x1C;
constexpr uint8_t Ctrl = 0x1D;
constexpr uint8_t LeftShift = 0x2A;
constexpr uint8_t RightShift = 0x36;
constexpr uint8_t KeypadStar = 0x37;
constexpr uint8_t Alt = 0x38;
constexpr uint8_t Space = 0x39;
constexpr uint8_t CapsLock = 0x3A;
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F;
constexpr uint8_t F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43;
constexpr uint8_t F10 = 0x44;
constexpr uint8_t NumLock = 0x45;
constexpr uint8_t ScrollLock = 0x46;  // Break, after E0h
constexpr uint8_t Keypad7 = 0x47, Keypad8 = 0x48, Keypad9 = 0x49, KeypadMinus = 0x4A;
constexpr uint8_t Keypad4 = 0x4B, Keypad5 = 0x4C, Keypad6 = 0x4D, KeypadPlus = 0x4E;
constexpr uint8_t Keypad1 = 0x4F, Keypad2 = 0x50, Keypad3 = 0x51, Keypad0 = 0x52;
constexpr uint8_t KeypadDot = 0x53;
constexpr uint8_t SysRq = 0x54;   // Print Screen with Alt
constexpr uint8_t Key102 = 0x56;  // the 102nd key, between left Shift and Z
constexpr uint8_t F11 = 0x57, F12 = 0x58;
// The make code of C, of the keypad's slash and of Print Screen's own E0 37.
constexpr uint8_t C = 0x2E;
constexpr uint8_t Slash = 0x35;

// The grey keys, E0h first.
constexpr uint16_t KeypadEnter = 0xE01C, RightCtrl = 0xE01D, KeypadSlash = 0xE035;
constexpr uint16_t RightAlt = 0xE038, Break = 0xE046;
constexpr uint16_t Home = 0xE047, Up = 0xE048, PageUp = 0xE049, Left = 0xE04B;
constexpr uint16_t Right = 0xE04D, End = 0xE04F, Down = 0xE050, PageDown = 0xE051;
constexpr uint16_t Insert = 0xE052, Delete = 0xE053;
constexpr uint16_t LeftWindows = 0xE05B, RightWindows = 0xE05C, Menu = 0xE05D;
// Print Screen's own code, and the left Shift the keyboard fakes around it.
constexpr uint16_t PrintScreen = 0xE037, FakeShift = 0xE02A;

constexpr bool IsExtended(uint16_t code) {
  return (code >> 8) == ExtendedPrefix;
}
constexpr uint8_t MakeOf(uint16_t code) {
  return static_cast<uint8_t>(code & 0x7F);
}
constexpr uint8_t ReleaseOf(uint8_t make) {
  return static_cast<uint8_t>(make | ReleaseBit);
}

// A key event's bytes: at most six (Pause).
struct Bytes {
  uint8_t bytes[6] = {};
  int count = 0;
  void Add(uint8_t byte) { bytes[count++] = byte; }
  // The code's bytes as the key goes down or comes up: E0h first for an extended key.
  void AddCode(uint16_t code, bool up) {
    if (IsExtended(code)) Add(ExtendedPrefix);
    Add(up ? ReleaseOf(MakeOf(code)) : MakeOf(code));
  }
  const uint8_t* begin() const { return bytes; }
  const uint8_t* end() const { return bytes + count; }
};

inline Bytes CodeBytes(uint16_t code, bool up) {
  Bytes out;
  out.AddCode(code, up);
  return out;
}

// Ctrl+Pause is Break: E0 46 and its release together, as the key goes down.
constexpr uint8_t CtrlBreakBytes[4] = {ExtendedPrefix, ScrollLock, ExtendedPrefix,
                                       ScrollLock | ReleaseBit};
// Pause alone: the E1 sequence of Ctrl+Num Lock, make and break together.
constexpr uint8_t PauseBytes[6] = {
    PausePrefix, Ctrl, NumLock, PausePrefix, Ctrl | ReleaseBit, NumLock | ReleaseBit};

// The key of a US keyboard that types a printable ASCII character (20h-7Eh), and whether
// it needs Shift; make 0 for any other byte.
struct AsciiKey {
  uint8_t make;
  bool shifted;
};
AsciiKey UsKeyOf(char c);

}  // namespace pc::set1

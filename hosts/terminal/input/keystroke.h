// A key as the terminal tells it, in the PC's terms: its set-1 make code, the modifiers held
// with it and whether the terminal tells its release.
#pragma once

#include <cstdint>

namespace terminal {

enum Modifier : uint8_t { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

struct Keystroke {
  enum Kind : uint8_t {
    Tap,   // down now; the terminal tells no release, so up again after a hold
    Down,  // down now (or repeated); an Up follows
    Up,
  };
  uint16_t code;  // set-1 make code, E0xxh for the grey keys
  uint8_t modifiers;
  Kind kind;
  uint8_t character = 0;  // for CharacterKeyCode: the code page 437 code of the character
  bool operator==(const Keystroke&) const = default;
};

// Where no PC key fits: 55h, a code no key of the 101-key keyboard sends and the BIOS
// stores nothing for. A character beyond ASCII with a code page 437 code is
// CharacterKeyCode with that code: it is typed as a PC user types it, its number on the
// keypad with Alt held, and the BIOS stores it with scan code 0.
constexpr uint16_t UnknownKeyCode = 0x55;
constexpr uint16_t CharacterKeyCode = 0x56;

}  // namespace terminal

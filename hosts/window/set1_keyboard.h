// The PC keyboard as the window host's keys reach it: SDL's scancodes (the USB usage of each
// key, whatever the layout) in, the scan code set 1 bytes that an AT keyboard behind its
// controller delivers to port 60h out. Make codes are below 80h, break codes add 80h, the
// grey keys of the enhanced keyboard come after an E0h byte. The keyboard itself knows its
// shift keys, so Pause and Print Screen send what their modifiers make of them.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace window {

// The set-1 code of a key: its make code, with E0h in the high byte for an extended key;
// 0 for a key the PC keyboard does not have and for Pause and Print Screen, whose bytes are
// sequences (see Set1Keyboard).
uint16_t Set1Code(SDL_Scancode scancode);

// What one key event sends: up to six bytes (Pause sends E1 1D 45 E1 9D C5).
struct KeyBytes {
  uint8_t bytes[6] = {};
  int count = 0;
  void Add(uint8_t byte) { bytes[count++] = byte; }
};

class Set1Keyboard {
 public:
  // A key goes down, or repeats while held (the typematic repeat sends the make again).
  KeyBytes Down(SDL_Scancode scancode);
  KeyBytes Up(SDL_Scancode scancode);

 private:
  void Track(SDL_Scancode scancode, bool down);
  bool Ctrl() const { return leftCtrl_ || rightCtrl_; }
  bool Shift() const { return leftShift_ || rightShift_; }
  bool Alt() const { return leftAlt_ || rightAlt_; }

  bool leftCtrl_ = false, rightCtrl_ = false;
  bool leftShift_ = false, rightShift_ = false;
  bool leftAlt_ = false, rightAlt_ = false;
};

}  // namespace window

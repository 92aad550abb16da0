// The PC keyboard as a host's key events reach it: a key's HID usage in (see host_key_codes.h),
// the set-1 bytes an AT keyboard behind its controller delivers to port 60h out. The keyboard
// itself knows its shift keys, so Pause and Print Screen send what their modifiers make of
// them.
#pragma once

#include <cstdint>

#include "platform/pc/set1.h"

namespace keys {

// The set-1 code of a key (make code, E0xxh for an extended key); 0 for a key the PC
// keyboard does not have and for Pause and Print Screen, whose bytes are sequences.
uint16_t Set1CodeOfUsage(uint16_t usage);

class Set1Keyboard {
 public:
  // A key goes down, or repeats while held (the typematic repeat sends the make again).
  pc::set1::Bytes Down(uint16_t usage);
  pc::set1::Bytes Up(uint16_t usage);

 private:
  void Track(uint16_t usage, bool down);
  bool Ctrl() const { return leftCtrl_ || rightCtrl_; }
  bool Shift() const { return leftShift_ || rightShift_; }
  bool Alt() const { return leftAlt_ || rightAlt_; }

  bool leftCtrl_ = false, rightCtrl_ = false;
  bool leftShift_ = false, rightShift_ = false;
  bool leftAlt_ = false, rightAlt_ = false;
};

}  // namespace keys

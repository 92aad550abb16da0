// Keystrokes to the bytes a PC keyboard sends, in time: the modifier keys a keystroke needs
// go down before it and up after it, the make code comes when the key arrives, and a key
// whose release the terminal does not tell comes up 100 ms later, or at once when the next
// key arrives, so that keys never overlap as a terminal cannot tell they did. A character
// beyond ASCII is typed the PC's way: its code page 437 number on the keypad, Alt held.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/input/input_decoder.h"

namespace terminal {

using KeyBytes = std::vector<uint8_t>;

class KeyTiming {
 public:
  static constexpr uint64_t HoldUs = 100000;
  static constexpr uint64_t Never = UINT64_MAX;

  // The bytes due when `key` arrives at `nowUs`: any release still owed first.
  void Arrive(const Keystroke& key, uint64_t nowUs, KeyBytes& out);
  // The releases due by `nowUs`.
  void Due(uint64_t nowUs, KeyBytes& out);
  uint64_t NextDue() const { return owed_.active ? owed_.at : Never; }

 private:
  struct Held {
    uint16_t code;
    uint8_t added;  // the modifiers pressed for it that no real key holds
  };
  void Release(uint16_t code, uint8_t added, KeyBytes& out);
  uint8_t Press(uint16_t code, uint8_t modifiers, KeyBytes& out);
  void TypeOnKeypad(uint8_t character, KeyBytes& out);

  struct Owed {
    bool active = false;
    uint16_t code = 0;
    uint8_t added = 0;
    uint64_t at = 0;
  } owed_;
  uint8_t realModifiers_ = 0;  // held by the terminal's own modifier key events
  std::vector<Held> down_;
};

}  // namespace terminal

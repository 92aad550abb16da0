// Keystrokes as the decoder tests expect them, and what the PC's BIOS makes of them: they go
// through the key timing as the terminal host sends them into the keyboard BIOS of a software
// PC of their own, which leaves scan/ASCII words in its type-ahead buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/input/keystroke.h"

namespace terminal_test {

// A keystroke, and the word the BIOS stores for it (-1: whatever its own rules give, not
// checked). A character key carries the code page 437 code its word holds.
struct Expected {
  terminal::Keystroke key;
  int32_t word;
  operator terminal::Keystroke() const { return key; }
};

Expected K(uint16_t code, int32_t word = -1, uint8_t mods = 0,
           terminal::Keystroke::Kind kind = terminal::Keystroke::Tap);

std::vector<uint16_t> TypedWords(const std::vector<terminal::Keystroke>& keys);

// The keystrokes are the ones expected, and each one with a word leaves that word alone.
void ExpectKeys(const std::vector<terminal::Keystroke>& keys, const std::vector<Expected>& want);

}  // namespace terminal_test

/*
 * Checks decoded keys in two steps: the keystrokes are compared as a whole list, then each one
 * with an expected word is replayed alone on a fresh machine, so no word depends on the keys
 * before it.
 */
#include "tests/terminal/typed_words.h"

#include <gtest/gtest.h>

#include "hosts/terminal/input/key_timing.h"
#include "platform/pc/machine.h"
#include "platform/pc/services.h"
#include "tests/support/type_ahead.h"

namespace terminal_test {

Expected K(uint16_t code, int32_t word, uint8_t mods, terminal::Keystroke::Kind kind) {
  // Only a character key carries a byte, the low half of its word: 1E61h gives 61h, and the
  // default word -1 gives FFh.
  const auto character = static_cast<uint8_t>(code == terminal::CharacterKeyCode ? word & 0xFF : 0);
  return Expected{terminal::Keystroke{code, mods, kind, character}, word};
}

std::vector<uint16_t> TypedWords(const std::vector<terminal::Keystroke>& keys) {
  pc::Machine machine(pc::Config{});
  machine.Attach();
  terminal::KeyTiming timing;
  terminal::KeyBytes bytes;
  uint64_t now = 0;
  for (const terminal::Keystroke& k : keys) {
    timing.Arrive(k, now, bytes);
    // The clock is simulated, with keys 1000 units apart, so results do not vary with real time.
    now += 1000;
  }
  timing.Due(now + terminal::KeyTiming::HoldUs, bytes);
  for (const uint8_t b : bytes) machine.QueueKeyByte(0, b);
  // A service call of the program takes what is due.
  ReadPort(0x60);
  return testing_support::TakeTypeAhead(machine);
}

void ExpectKeys(const std::vector<terminal::Keystroke>& keys, const std::vector<Expected>& want) {
  EXPECT_EQ(keys, std::vector<terminal::Keystroke>(want.begin(), want.end()));
  for (const Expected& e : want)
    if (e.word >= 0) {
      EXPECT_EQ(TypedWords({e.key}), std::vector<uint16_t>{static_cast<uint16_t>(e.word)})
          << "the word of key " << std::hex << e.key.code;
    }
}

}  // namespace terminal_test

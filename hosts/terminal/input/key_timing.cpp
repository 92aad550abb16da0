#include "hosts/terminal/input/key_timing.h"

#include <algorithm>

#include "platform/pc/set1.h"

namespace terminal {

namespace {

namespace set1 = pc::set1;

// The modifiers in the order they go down; they come up in the reverse order.
struct ModifierKey {
  uint8_t bit;
  uint8_t make;
};
constexpr ModifierKey ModifierKeys[] = {
    {CtrlKey, set1::Ctrl}, {ShiftKey, set1::LeftShift}, {AltKey, set1::Alt}};

uint8_t ModifierBitOf(uint16_t code) {
  switch (code) {
    case set1::LeftShift:
    case set1::RightShift:
      return ShiftKey;
    case set1::Ctrl:
    case set1::RightCtrl:
      return CtrlKey;
    case set1::Alt:
    case set1::RightAlt:
      return AltKey;
    default:
      return 0;
  }
}

void Code(uint16_t code, bool up, KeyBytes& out) {
  for (const uint8_t byte : set1::CodeBytes(code, up)) out.push_back(byte);
}

}  // namespace

uint8_t KeyTiming::Press(uint16_t code, uint8_t modifiers, KeyBytes& out) {
  uint8_t added = 0;
  for (const ModifierKey& m : ModifierKeys)
    if ((modifiers & m.bit) && !(realModifiers_ & m.bit)) {
      out.push_back(m.make);
      added = static_cast<uint8_t>(added | m.bit);
    }
  Code(code, false, out);
  return added;
}

void KeyTiming::Release(uint16_t code, uint8_t added, KeyBytes& out) {
  Code(code, true, out);
  for (int i = 2; i >= 0; --i)
    if (added & ModifierKeys[i].bit) out.push_back(set1::ReleaseOf(ModifierKeys[i].make));
}

void KeyTiming::TypeOnKeypad(uint8_t character, KeyBytes& out) {
  static constexpr uint8_t Digits[10] = {set1::Keypad0, set1::Keypad1, set1::Keypad2, set1::Keypad3,
                                         set1::Keypad4, set1::Keypad5, set1::Keypad6, set1::Keypad7,
                                         set1::Keypad8, set1::Keypad9};
  // Alt is held by the terminal's own Alt key, or pressed for the number and released after
  // it: the BIOS stores the character as Alt comes up.
  const bool pressAlt = (realModifiers_ & AltKey) == 0;
  if (pressAlt) out.push_back(set1::Alt);
  char digits[3];
  int count = 0;
  for (int n = character; n > 0; n /= 10) digits[count++] = static_cast<char>(n % 10);
  while (count > 0) {
    const uint8_t key = Digits[static_cast<int>(digits[--count])];
    out.push_back(key);
    out.push_back(set1::ReleaseOf(key));
  }
  if (pressAlt) out.push_back(set1::ReleaseOf(set1::Alt));
}

void KeyTiming::Due(uint64_t nowUs, KeyBytes& out) {
  if (owed_.active && owed_.at <= nowUs) {
    owed_.active = false;
    Release(owed_.code, owed_.added, out);
  }
}

void KeyTiming::Arrive(const Keystroke& key, uint64_t nowUs, KeyBytes& out) {
  if (owed_.active) Due(owed_.at, out);
  if (key.code == CharacterKeyCode) {
    // Typed at once, down and up: a release that follows has nothing left to release.
    if (key.kind != Keystroke::Up && key.character != 0) TypeOnKeypad(key.character, out);
    return;
  }
  const uint8_t bit = ModifierBitOf(key.code);
  auto held =
      std::find_if(down_.begin(), down_.end(), [&](const Held& h) { return h.code == key.code; });
  switch (key.kind) {
    case Keystroke::Tap: {
      const uint8_t added = Press(key.code, key.modifiers, out);
      owed_ = Owed{true, key.code, added, nowUs + HoldUs};
      break;
    }
    case Keystroke::Down:
      if (bit != 0) realModifiers_ = static_cast<uint8_t>(realModifiers_ | bit);
      if (held != down_.end()) {
        // The keyboard's own repeat: the make code again, no new modifiers.
        Code(key.code, false, out);
      } else {
        const uint8_t added = Press(key.code, bit != 0 ? 0 : key.modifiers, out);
        down_.push_back(Held{key.code, added});
      }
      break;
    case Keystroke::Up:
      if (held != down_.end()) {
        Release(held->code, held->added, out);
        down_.erase(held);
      } else {
        Code(key.code, true, out);
      }
      if (bit != 0) realModifiers_ = static_cast<uint8_t>(realModifiers_ & ~bit);
      break;
  }
}

}  // namespace terminal

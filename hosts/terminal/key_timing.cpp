/*
 * Turns decoded keystrokes into the scan code bytes a PC keyboard would send, with modifier keys
 * pressed around a key that needs them. A Tap has no release of its own, so Arrive notes one in
 * owed_, and Due sends it once its time has come or the next keystroke arrives. Down and Up pair
 * through down_, which remembers the modifiers added for each held key so that its release lifts
 * just those.
 */
#include "hosts/terminal/key_timing.h"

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

void Code(uint16_t code, bool up, int32_t word, std::vector<KeyByte>& out) {
  const set1::Bytes bytes = set1::CodeBytes(code, up);
  for (int i = 0; i < bytes.count; ++i) {
    const bool last = i == bytes.count - 1;
    // The word rides on the last byte of a make code; earlier bytes, such as an E0h prefix, and
    // release bytes carry -1.
    out.push_back(KeyByte{bytes.bytes[i], last && !up ? word : -1});
  }
}

}  // namespace

// Modifiers really held are not pressed again. With Ctrl and Shift asked for and Shift held, only
// Ctrl goes down and 2 comes back, which Release needs later.
uint8_t KeyTiming::Press(uint16_t code, int32_t word, uint8_t modifiers,
                         std::vector<KeyByte>& out) {
  uint8_t added = 0;
  for (const ModifierKey& m : ModifierKeys)
    if ((modifiers & m.bit) && !(realModifiers_ & m.bit)) {
      out.push_back(KeyByte{m.make, -1});
      added = static_cast<uint8_t>(added | m.bit);
    }
  Code(code, false, word, out);
  return added;
}

void KeyTiming::Release(uint16_t code, uint8_t added, std::vector<KeyByte>& out) {
  Code(code, true, -1, out);
  // Starts at the last index of ModifierKeys, so a longer table needs a higher start.
  for (int i = 2; i >= 0; --i)
    if (added & ModifierKeys[i].bit)
      out.push_back(KeyByte{set1::ReleaseOf(ModifierKeys[i].make), -1});
}

void KeyTiming::Due(uint64_t nowUs, std::vector<KeyByte>& out) {
  if (owed_.active && owed_.at <= nowUs) {
    owed_.active = false;
    Release(owed_.code, owed_.added, out);
  }
}

void KeyTiming::Arrive(const Keystroke& key, uint64_t nowUs, std::vector<KeyByte>& out) {
  // Passing the release's own time makes it due at once: the tapped key comes up before the new
  // one goes down, and a second Tap cannot overwrite a release still owed.
  if (owed_.active) Due(owed_.at, out);
  const uint8_t bit = ModifierBitOf(key.code);
  auto held =
      std::find_if(down_.begin(), down_.end(), [&](const Held& h) { return h.code == key.code; });
  switch (key.kind) {
    case Keystroke::Tap: {
      const uint8_t added = Press(key.code, key.word, key.modifiers, out);
      owed_ = Owed{true, key.code, added, nowUs + HoldUs};
      break;
    }
    case Keystroke::Down:
      if (bit != 0) realModifiers_ = static_cast<uint8_t>(realModifiers_ | bit);
      if (held != down_.end()) {
        // The keyboard's own repeat: the make code again, no new modifiers.
        Code(key.code, false, key.word, out);
      } else {
        // A modifier key goes down alone, its own modifier bits ignored.
        const uint8_t added = Press(key.code, key.word, bit != 0 ? 0 : key.modifiers, out);
        down_.push_back(Held{key.code, added});
      }
      break;
    case Keystroke::Up:
      if (held != down_.end()) {
        Release(held->code, held->added, out);
        down_.erase(held);
      } else {
        // An Up with no recorded Down still sends its release, with no modifiers to lift.
        Code(key.code, true, -1, out);
      }
      if (bit != 0) realModifiers_ = static_cast<uint8_t>(realModifiers_ & ~bit);
      break;
  }
}

}  // namespace terminal

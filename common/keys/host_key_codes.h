// The PC keyboard's keys as the hosts know them: by USB HID usage id (the keyboard page,
// which SDL's scancodes are) and by the browser's KeyboardEvent.code name, both naming a
// key's place whatever the layout; each row gives the key's set-1 code. The rows are the
// 101/102-key keyboard, the three keys the 104-key one adds, and the keys of the Japanese
// and Brazilian layouts.
#pragma once

#include <cstdint>
#include <string_view>

namespace keys {

struct HostKey {
  uint16_t usage;    // HID usage id, keyboard page
  const char* code;  // KeyboardEvent.code
  uint16_t set1;     // make code, E0xxh for an extended key; 0 for Pause and Print Screen,
                     // whose bytes are sequences (see Set1Keyboard)
};

// The HID usages the keyboard's own logic needs to tell apart.
namespace usage {
constexpr uint16_t PrintScreen = 0x46, Pause = 0x48;
constexpr uint16_t LeftCtrl = 0xE0, LeftShift = 0xE1, LeftAlt = 0xE2, LeftGui = 0xE3;
constexpr uint16_t RightCtrl = 0xE4, RightShift = 0xE5, RightAlt = 0xE6, RightGui = 0xE7;
}  // namespace usage

// The row of a key, or null for a key the PC keyboard does not have.
const HostKey* HostKeyByUsage(uint16_t usage);
const HostKey* HostKeyByCode(std::string_view code);

// Every row, for hosts that list them and for tests.
struct HostKeyRows {
  const HostKey* first;
  int count;
  const HostKey* begin() const { return first; }
  const HostKey* end() const { return first + count; }
};
HostKeyRows AllHostKeys();

}  // namespace keys

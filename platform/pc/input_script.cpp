#include "platform/pc/input_script.h"

#include <cctype>
#include <string>

#include "platform/pc/machine.h"

namespace pc {

namespace {
constexpr uint8_t LeftShiftMake = 0x2A;
constexpr uint8_t CtrlMake = 0x1D;
constexpr uint8_t Release = 0x80;
constexpr uint64_t Ms = 1000;

void QueueCode(Machine& m, uint64_t atUs, uint16_t code, bool up) {
  if (code > 0xFF) m.QueueKeyByte(atUs, static_cast<uint8_t>(code >> 8));
  const auto make = static_cast<uint8_t>(code & 0x7F);
  m.QueueKeyByte(atUs, up ? static_cast<uint8_t>(make | Release) : make);
}
}  // namespace

uint8_t MakeCodeOf(char c) {
  static const char* const Row1 = "1234567890";
  static const char* const Letters = "qwertyuiopasdfghjklzxcvbnm";
  static const uint8_t LetterCodes[26] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                          0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                          0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
  if (c == ' ') return 0x39;
  if (c == '\r') return 0x1C;
  for (int i = 0; Row1[i] != 0; ++i)
    if (c == Row1[i]) return static_cast<uint8_t>(0x02 + i);
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; Letters[i] != 0; ++i)
    if (lower == Letters[i]) return LetterCodes[i];
  return 0;
}

void QueueKeyPress(Machine& m, uint64_t atMs, uint16_t code, uint64_t holdMs) {
  QueueCode(m, atMs * Ms, code, false);
  QueueCode(m, (atMs + holdMs) * Ms, code, true);
}

bool QueueTyping(Machine& m, uint64_t atMs, std::string_view text) {
  for (const char c : text)
    if (MakeCodeOf(c) == 0) return false;
  uint64_t at = atMs * Ms;
  for (const char c : text) {
    const uint8_t make = MakeCodeOf(c);
    const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (capital) m.QueueKeyByte(at, LeftShiftMake);
    m.QueueKeyByte(at + 5 * Ms, make);
    m.QueueKeyByte(at + 30 * Ms, static_cast<uint8_t>(make | Release));
    if (capital) m.QueueKeyByte(at + 35 * Ms, LeftShiftMake | Release);
    at += 50 * Ms;
  }
  return true;
}

void QueueCtrlBreak(Machine& m, uint64_t atMs) {
  const uint64_t at = atMs * Ms;
  m.QueueKeyByte(at, CtrlMake);
  // Ctrl+Pause sends its make and break codes together, E0-prefixed.
  m.QueueKeyByte(at + 40 * Ms, 0xE0);
  m.QueueKeyByte(at + 40 * Ms, 0x46);
  m.QueueKeyByte(at + 40 * Ms, 0xE0);
  m.QueueKeyByte(at + 40 * Ms, 0xC6);
  m.QueueKeyByte(at + 100 * Ms, CtrlMake | Release);
}

void QueueCtrlC(Machine& m, uint64_t atMs) {
  const uint64_t at = atMs * Ms;
  m.QueueKeyByte(at, CtrlMake);
  m.QueueKeyByte(at + 40 * Ms, 0x2E);
  m.QueueKeyByte(at + 80 * Ms, 0xAE);
  m.QueueKeyByte(at + 100 * Ms, CtrlMake | Release);
}

}  // namespace pc

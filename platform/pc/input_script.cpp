/*
 * Turns key gestures into set-1 bytes and queues them on the machine. Each gesture gives a byte
 * two offsets, one in milliseconds and one in service calls, and Put uses the one that fits the
 * start moment. Bytes that share a moment are queued in the order they must arrive.
 */
#include "platform/pc/input_script.h"

#include <cctype>

#include "platform/pc/machine.h"

namespace pc {

namespace {
constexpr uint8_t LeftShiftMake = 0x2A;
constexpr uint8_t CtrlMake = 0x1D;
constexpr uint8_t Release = 0x80;

// One byte of a gesture, `ms` after its start in time, or `step` calls after its first call.
void Put(Machine& m, When when, uint64_t ms, uint64_t step, uint8_t byte) {
  // A start at a call ignores ms; a timed start ignores step and is scaled to microseconds, so
  // 2000 plus 40 ms is queued at 2040000.
  if (when.atCall)
    m.QueueKeyByteAtCall(when.value + step, byte);
  else
    m.QueueKeyByte((when.value + ms) * 1000, byte);
}

void PutCode(Machine& m, When when, uint64_t ms, uint64_t step, uint16_t code, bool up) {
  // The prefix goes ahead of press and release alike: E048h gives E0 48 down and E0 C8 up.
  if (code > 0xFF) Put(m, when, ms, step, static_cast<uint8_t>(code >> 8));
  const auto make = static_cast<uint8_t>(code & 0x7F);
  Put(m, when, ms, step, up ? static_cast<uint8_t>(make | Release) : make);
}
}  // namespace

uint8_t MakeCodeOf(char c) {
  static const char* const Digits = "1234567890";
  static const char* const Letters = "qwertyuiopasdfghjklzxcvbnm";
  static const uint8_t LetterCodes[26] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                          0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                          0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
  if (c == ' ') return 0x39;
  if (c == '\r') return 0x1C;
  // '0' stands last, so '1' gives 02h and '0' gives 0Bh.
  for (int i = 0; Digits[i] != 0; ++i)
    if (c == Digits[i]) return static_cast<uint8_t>(0x02 + i);
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; Letters[i] != 0; ++i)
    if (lower == Letters[i]) return LetterCodes[i];
  return 0;
}

void QueueKeyPress(Machine& m, When when, uint16_t code, uint64_t holdMs) {
  PutCode(m, when, 0, 0, code, false);
  PutCode(m, when, holdMs, 1, code, true);
}

bool QueueTyping(Machine& m, When when, std::string_view text) {
  // Checking the whole text first keeps a bad character from leaving half of it queued.
  for (const char c : text)
    if (MakeCodeOf(c) == 0) return false;
  uint64_t ms = 0, step = 0;
  for (const char c : text) {
    const uint8_t make = MakeCodeOf(c);
    const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (capital) Put(m, when, ms, step, LeftShiftMake);
    Put(m, when, ms + 5, step, make);
    Put(m, when, ms + 30, step + 1, static_cast<uint8_t>(make | Release));
    if (capital) Put(m, when, ms + 35, step + 1, LeftShiftMake | Release);
    ms += 50;
    // From call 10, "ab" goes down at calls 10 and 12 and up at 11 and 13.
    step += 2;
  }
  return true;
}

void QueueCtrlBreak(Machine& m, When when) {
  Put(m, when, 0, 0, CtrlMake);
  // Ctrl+Pause sends its make and break codes together, E0-prefixed.
  for (const uint8_t byte : {0xE0, 0x46, 0xE0, 0xC6}) Put(m, when, 40, 0, byte);
  // One call after the break bytes, so that Ctrl is still down when they arrive.
  Put(m, when, 100, 1, CtrlMake | Release);
}

void QueueCtrlC(Machine& m, When when) {
  Put(m, when, 0, 0, CtrlMake);
  Put(m, when, 40, 0, 0x2E);
  Put(m, when, 80, 1, 0xAE);
  Put(m, when, 100, 1, CtrlMake | Release);
}

}  // namespace pc

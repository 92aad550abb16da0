/*
 * Queues key gestures on the machine as set-1 bytes, with the codes taken from set1. Each byte
 * carries a time offset and a call offset, and the kind of start selects which one counts. Typing
 * checks its text in full before it queues the first byte.
 */
#include "platform/pc/key_gestures.h"

#include <cctype>

#include "platform/pc/machine.h"
#include "platform/pc/set1.h"

namespace pc {

namespace {

// One byte of a gesture, `ms` after its start in time, or `step` calls after its first call.
void Put(Machine& m, When when, uint64_t ms, uint64_t step, uint8_t byte) {
  if (when.atCall)
    m.QueueKeyByteAtCall(when.value + step, byte);
  else
    m.QueueKeyByte((when.value + ms) * 1000, byte);
}

void PutCode(Machine& m, When when, uint64_t ms, uint64_t step, uint16_t code, bool up) {
  for (const uint8_t byte : set1::CodeBytes(code, up)) Put(m, when, ms, step, byte);
}
}  // namespace

uint8_t MakeCodeOf(char c) {
  if (c == '\r') return set1::Enter;
  // A space is not alphanumeric, so it is let through separately; the cast keeps negative chars
  // within isalnum's range.
  if (c != ' ' && std::isalnum(static_cast<unsigned char>(c)) == 0) return 0;
  return set1::UsKeyOf(c).make;
}

void QueueKeyPress(Machine& m, When when, uint16_t code, uint64_t holdMs) {
  PutCode(m, when, 0, 0, code, false);
  // From a call, holdMs has no effect: the release comes one call after the press.
  PutCode(m, when, holdMs, 1, code, true);
}

bool QueueTyping(Machine& m, When when, std::string_view text) {
  for (const char c : text)
    if (MakeCodeOf(c) == 0) return false;
  uint64_t ms = 0, step = 0;
  for (const char c : text) {
    const uint8_t make = MakeCodeOf(c);
    const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
    if (capital) Put(m, when, ms, step, set1::LeftShift);
    Put(m, when, ms + 5, step, make);
    Put(m, when, ms + 30, step + 1, set1::ReleaseOf(make));
    // At a call both releases share a step, so the letter's must be queued before Shift's.
    if (capital) Put(m, when, ms + 35, step + 1, set1::ReleaseOf(set1::LeftShift));
    ms += 50;
    step += 2;
  }
  return true;
}

void QueueCtrlBreak(Machine& m, When when) {
  Put(m, when, 0, 0, set1::Ctrl);
  // KeyboardInterrupt takes 46h as Break only while its Ctrl flag is set, so Ctrl has to be queued
  // first.
  for (const uint8_t byte : set1::CtrlBreakBytes) Put(m, when, 40, 0, byte);
  Put(m, when, 100, 1, set1::ReleaseOf(set1::Ctrl));
}

void QueueCtrlC(Machine& m, When when) {
  Put(m, when, 0, 0, set1::Ctrl);
  Put(m, when, 40, 0, set1::C);
  Put(m, when, 80, 1, set1::ReleaseOf(set1::C));
  Put(m, when, 100, 1, set1::ReleaseOf(set1::Ctrl));
}

}  // namespace pc

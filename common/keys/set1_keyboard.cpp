#include "common/keys/set1_keyboard.h"

#include "common/keys/host_key_codes.h"

namespace keys {

namespace set1 = pc::set1;

uint16_t Set1CodeOfUsage(uint16_t usage) {
  const HostKey* key = HostKeyByUsage(usage);
  return key != nullptr ? key->set1 : 0;
}

void Set1Keyboard::Track(uint16_t key, bool down) {
  switch (key) {
    case usage::LeftCtrl:
      leftCtrl_ = down;
      break;
    case usage::RightCtrl:
      rightCtrl_ = down;
      break;
    case usage::LeftShift:
      leftShift_ = down;
      break;
    case usage::RightShift:
      rightShift_ = down;
      break;
    case usage::LeftAlt:
      leftAlt_ = down;
      break;
    case usage::RightAlt:
      rightAlt_ = down;
      break;
    default:
      break;
  }
}

set1::Bytes Set1Keyboard::Down(uint16_t key) {
  set1::Bytes out;
  Track(key, true);
  if (key == usage::Pause) {
    // With Ctrl the key is Break, which the BIOS turns into the Ctrl-Break path; the key's
    // release sends nothing either way.
    if (Ctrl()) {
      for (const uint8_t b : set1::CtrlBreakBytes) out.Add(b);
    } else {
      for (const uint8_t b : set1::PauseBytes) out.Add(b);
    }
    return out;
  }
  if (key == usage::PrintScreen) {
    // With Alt it is SysRq; with Shift or Ctrl the plain E0 37; alone the keyboard wraps it
    // in a fake left Shift, E0 2A first.
    if (Alt()) {
      out.Add(set1::SysRq);
    } else {
      if (!Shift() && !Ctrl()) out.AddCode(set1::FakeShift, false);
      out.AddCode(set1::PrintScreen, false);
    }
    return out;
  }
  const uint16_t code = Set1CodeOfUsage(key);
  if (code != 0) out.AddCode(code, false);
  return out;
}

set1::Bytes Set1Keyboard::Up(uint16_t key) {
  set1::Bytes out;
  Track(key, false);
  if (key == usage::Pause) return out;
  if (key == usage::PrintScreen) {
    if (Alt()) {
      out.Add(set1::ReleaseOf(set1::SysRq));
    } else {
      out.AddCode(set1::PrintScreen, true);
      if (!Shift() && !Ctrl()) out.AddCode(set1::FakeShift, true);
    }
    return out;
  }
  const uint16_t code = Set1CodeOfUsage(key);
  if (code != 0) out.AddCode(code, true);
  return out;
}

}  // namespace keys

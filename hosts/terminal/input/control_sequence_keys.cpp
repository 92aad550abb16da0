#include "hosts/terminal/input/control_sequence_keys.h"

#include "common/terminal_text/cp437_unicode.h"
#include "platform/pc/set1.h"

namespace terminal {

namespace {

namespace set1 = pc::set1;

Keystroke Tap(uint16_t code, uint8_t modifiers = 0) {
  return Keystroke{code, modifiers, Keystroke::Tap};
}

// How a control sequence in the table tells its key.
enum class Form : uint8_t {
  Plain,     // the key is the final byte's; the modifiers in parameter 2
  Numbered,  // CSI n ~: the key is parameter 1's
  Unicode,   // CSI code u (the kitty protocol, and xterm's formatOtherKeys)
  BackTab,   // CSI Z: Shift+Tab
};

struct SequenceRule {
  uint32_t id;
  Form form;
  uint16_t code;
};

constexpr SequenceRule SequenceRules[] = {
    {SequenceId('A'), Form::Plain, set1::Up},  // the cursor keys
    {SequenceId('B'), Form::Plain, set1::Down},
    {SequenceId('C'), Form::Plain, set1::Right},
    {SequenceId('D'), Form::Plain, set1::Left},
    {SequenceId('E'), Form::Plain, set1::Keypad5},  // the keypad's 5, without Num Lock
    {SequenceId('F'), Form::Plain, set1::End},
    {SequenceId('H'), Form::Plain, set1::Home},
    {SequenceId('P'), Form::Plain, set1::F1},  // F1-F4
    {SequenceId('Q'), Form::Plain, set1::F2},
    {SequenceId('R'), Form::Plain, set1::F3},
    {SequenceId('S'), Form::Plain, set1::F4},
    {SequenceId('Z'), Form::BackTab, set1::Tab},
    {SequenceId('~'), Form::Numbered, 0},
    {SequenceId('u'), Form::Unicode, 0},
};

const SequenceRule* FindRule(uint32_t id) {
  for (const SequenceRule& rule : SequenceRules)
    if (rule.id == id) return &rule;
  return nullptr;
}

// CSI n ~ keys.
uint16_t NumberedKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return set1::Home;
    case 2:
      return set1::Insert;
    case 3:
      return set1::Delete;
    case 4:
    case 8:
      return set1::End;
    case 5:
      return set1::PageUp;
    case 6:
      return set1::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<uint16_t>(set1::F1 + n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint16_t>(set1::F6 + n - 17);  // F6-F10
    case 23:
      return set1::F11;
    case 24:
      return set1::F12;
    default:
      return 0;
  }
}

// The keypad in application mode, SS3 and a final byte.
struct FinalKey {
  uint8_t final;
  uint16_t code;
};
constexpr FinalKey KeypadKeys[] = {
    {'M', set1::KeypadEnter}, {'j', set1::KeypadStar}, {'k', set1::KeypadPlus},
    {'m', set1::KeypadMinus}, {'n', set1::KeypadDot},  {'o', set1::KeypadSlash},
    {'p', set1::Keypad0},     {'q', set1::Keypad1},    {'r', set1::Keypad2},
    {'s', set1::Keypad3},     {'t', set1::Keypad4},    {'u', set1::Keypad5},
    {'v', set1::Keypad6},     {'w', set1::Keypad7},    {'x', set1::Keypad8},
    {'y', set1::Keypad9},
};

// The modifier parameter: 1 + a bit mask of Shift 1, Alt 2, Ctrl 4 (and Super and more,
// which the PC has not).
uint8_t ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return static_cast<uint8_t>(((bits & 1) ? ShiftKey : 0) | ((bits & 2) ? AltKey : 0) |
                              ((bits & 4) ? CtrlKey : 0));
}

// The PC key for a code point of the kitty protocol (its own numbers for the keys that have
// no character) or of a CSI u / modifyOtherKeys sequence. Sets `isModifier` for the shift
// keys themselves.
bool KittyKey(uint32_t cp, uint16_t& code, bool& isModifier) {
  isModifier = false;
  if (cp < 0x80) {
    const Keystroke k = CharacterKey(static_cast<uint8_t>(cp), 0);
    code = k.code;
    return k.code != UnknownKeyCode;
  }
  struct Functional {
    uint32_t cp;
    uint16_t code;
    bool modifier;
  };
  static constexpr Functional Table[] = {
      {57358, set1::CapsLock, false},
      {57359, set1::ScrollLock, false},
      {57360, set1::NumLock, false},
      {57361, set1::PrintScreen, false},
      {57363, set1::Menu, false},
      {57399, set1::Keypad0, false},  // keypad 0-9
      {57400, set1::Keypad1, false},
      {57401, set1::Keypad2, false},
      {57402, set1::Keypad3, false},
      {57403, set1::Keypad4, false},
      {57404, set1::Keypad5, false},
      {57405, set1::Keypad6, false},
      {57406, set1::Keypad7, false},
      {57407, set1::Keypad8, false},
      {57408, set1::Keypad9, false},
      {57409, set1::KeypadDot, false},
      {57410, set1::KeypadSlash, false},
      {57411, set1::KeypadStar, false},
      {57412, set1::KeypadMinus, false},
      {57413, set1::KeypadPlus, false},
      {57414, set1::KeypadEnter, false},
      {57417, set1::Keypad4, false},  // keypad Left, Right, Up, Down
      {57418, set1::Keypad6, false},
      {57419, set1::Keypad8, false},
      {57420, set1::Keypad2, false},
      {57421, set1::Keypad9, false},  // keypad PgUp, PgDn, Home, End, Ins, Del, 5
      {57422, set1::Keypad3, false},
      {57423, set1::Keypad7, false},
      {57424, set1::Keypad1, false},
      {57425, set1::Keypad0, false},
      {57426, set1::KeypadDot, false},
      {57427, set1::Keypad5, false},
      {57441, set1::LeftShift, true},  // left Shift, Ctrl, Alt, Super
      {57442, set1::Ctrl, true},
      {57443, set1::Alt, true},
      {57444, set1::LeftWindows, false},
      {57447, set1::RightShift, true},  // right Shift, Ctrl, Alt, Super
      {57448, set1::RightCtrl, true},
      {57449, set1::RightAlt, true},
      {57450, set1::RightWindows, false},
  };
  for (const Functional& f : Table)
    if (f.cp == cp) {
      code = f.code;
      isModifier = f.modifier;
      return true;
    }
  return false;
}

// The code page 437 code that shows `cp`, or -1.
int Cp437CodeOf(char32_t cp) {
  for (int i = 1; i < 256; ++i)
    if (i != 0x20 && i != 0xFF && Cp437CodePoint(static_cast<uint8_t>(i)) == cp) return i;
  return -1;
}

}  // namespace

Keystroke CharacterKey(uint8_t c, uint8_t extra) {
  if (c >= 0x20 && c < 0x7F) {
    const pc::set1::AsciiKey k = pc::set1::UsKeyOf(static_cast<char>(c));
    return Tap(k.make, static_cast<uint8_t>(extra | (k.shifted ? ShiftKey : 0)));
  }
  auto key = [&](uint8_t scan, uint8_t mods) {
    return Tap(scan, static_cast<uint8_t>(extra | mods));
  };
  switch (c) {
    case 0x00:
      return key(pc::set1::UsKeyOf('2').make, CtrlKey);
    case 0x08:
    case 0x7F:
      return key(pc::set1::Backspace, 0);
    case 0x09:
      return key(pc::set1::Tab, 0);
    case 0x0A:
      return key(pc::set1::Enter, CtrlKey);
    case 0x0D:
      return key(pc::set1::Enter, 0);
    case 0x1B:
      return key(pc::set1::Esc, 0);
    case 0x1C:
      return key(pc::set1::UsKeyOf('\\').make, CtrlKey);
    case 0x1D:
      return key(pc::set1::UsKeyOf(']').make, CtrlKey);
    case 0x1E:
      return key(pc::set1::UsKeyOf('6').make, CtrlKey);
    case 0x1F:
      return key(pc::set1::UsKeyOf('-').make, CtrlKey);
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A)
    return key(pc::set1::UsKeyOf(static_cast<char>('a' + c - 1)).make, CtrlKey);
  return Tap(UnknownKeyCode, extra);
}

Keystroke Ss3Key(uint8_t final, uint8_t extra) {
  for (const FinalKey& k : KeypadKeys)
    if (k.final == final) return Tap(k.code, extra);
  const SequenceRule* rule = FindRule(SequenceId(final));
  if (rule != nullptr && rule->form == Form::Plain) return Tap(rule->code, extra);
  return Tap(UnknownKeyCode, extra);
}

Keystroke CodePointKey(char32_t cp, uint8_t extra) {
  const int character = Cp437CodeOf(cp);
  if (character > 0)
    return Keystroke{CharacterKeyCode, extra, Keystroke::Tap, static_cast<uint8_t>(character)};
  return Tap(UnknownKeyCode, extra);
}

Keystroke SequenceKey(const Sequence& s, uint8_t extra) {
  // The mouse and other private forms are no keys.
  if (s.marker != 0) return Tap(UnknownKeyCode, extra);
  const uint8_t mods = static_cast<uint8_t>(extra | ModifiersOf(s.Param(1)));
  // The kitty protocol's event type, after the modifiers: 1 press, 2 repeat, 3 release.
  const int event = s.Part(1, 1);
  const Keystroke::Kind kind = event == 3   ? Keystroke::Up
                               : event >= 1 ? Keystroke::Down
                                            : Keystroke::Tap;
  auto key = [&](uint16_t code, uint8_t modifiers) { return Keystroke{code, modifiers, kind}; };
  const SequenceRule* rule = FindRule(SequenceId(s));
  if (rule == nullptr) return key(UnknownKeyCode, mods);
  switch (rule->form) {
    case Form::Plain:
      return key(rule->code, mods);
    case Form::BackTab:
      return key(rule->code, static_cast<uint8_t>(mods | ShiftKey));
    case Form::Numbered: {
      if (s.Param(0) == 27) {
        // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
        uint16_t code = 0;
        bool isModifier = false;
        if (KittyKey(static_cast<uint32_t>(s.Param(2)), code, isModifier)) return key(code, mods);
        return key(UnknownKeyCode, mods);
      }
      const uint16_t code = NumberedKey(s.Param(0));
      return key(code != 0 ? code : UnknownKeyCode, mods);
    }
    case Form::Unicode: {
      uint16_t code = 0;
      bool isModifier = false;
      const auto cp = static_cast<uint32_t>(s.Param(0));
      // The shift keys carry their own bit in the modifiers; they are the key itself.
      if (KittyKey(cp, code, isModifier)) return key(code, isModifier ? 0 : mods);
      const int character = Cp437CodeOf(cp);
      if (character > 0)
        return Keystroke{CharacterKeyCode, mods, kind, static_cast<uint8_t>(character)};
      return key(UnknownKeyCode, mods);
    }
  }
  return key(UnknownKeyCode, mods);
}

}  // namespace terminal

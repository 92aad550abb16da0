#include "hosts/terminal/input/key_table.h"

#include "hosts/terminal/output/cp437_unicode.h"
#include "platform/pc/set1.h"

namespace terminal {

namespace {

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
    {SequenceId('A'), Form::Plain, 0xE048},  // cursor up, down, right, left
    {SequenceId('B'), Form::Plain, 0xE050},
    {SequenceId('C'), Form::Plain, 0xE04D},
    {SequenceId('D'), Form::Plain, 0xE04B},
    {SequenceId('E'), Form::Plain, 0x4C},    // the keypad's 5, without Num Lock
    {SequenceId('F'), Form::Plain, 0xE04F},  // End
    {SequenceId('H'), Form::Plain, 0xE047},  // Home
    {SequenceId('P'), Form::Plain, 0x3B},    // F1-F4
    {SequenceId('Q'), Form::Plain, 0x3C},
    {SequenceId('R'), Form::Plain, 0x3D},
    {SequenceId('S'), Form::Plain, 0x3E},
    {SequenceId('Z'), Form::BackTab, 0x0F},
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
      return 0xE047;  // Home
    case 2:
      return 0xE052;  // Insert
    case 3:
      return 0xE053;  // Delete
    case 4:
    case 8:
      return 0xE04F;  // End
    case 5:
      return 0xE049;  // Page Up
    case 6:
      return 0xE051;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<uint16_t>(0x3B + n - 11);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint16_t>(0x40 + n - 17);  // F6-F10
    case 23:
      return 0x57;  // F11
    case 24:
      return 0x58;  // F12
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
    {'M', 0xE01C},                                                        // Enter
    {'j', 0x37},   {'k', 0x4E}, {'m', 0x4A}, {'n', 0x53}, {'o', 0xE035},  // * + - . /
    {'p', 0x52},   {'q', 0x4F}, {'r', 0x50}, {'s', 0x51}, {'t', 0x4B},    // 0-4
    {'u', 0x4C},   {'v', 0x4D}, {'w', 0x47}, {'x', 0x48}, {'y', 0x49},    // 5-9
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
      {57358, 0x3A, false},    // Caps Lock
      {57359, 0x46, false},    // Scroll Lock
      {57360, 0x45, false},    // Num Lock
      {57361, 0xE037, false},  // Print Screen
      {57363, 0xE05D, false},  // Menu
      {57399, 0x52, false},    // keypad 0-9
      {57400, 0x4F, false},   {57401, 0x50, false},  {57402, 0x51, false},
      {57403, 0x4B, false},   {57404, 0x4C, false},  {57405, 0x4D, false},
      {57406, 0x47, false},   {57407, 0x48, false},  {57408, 0x49, false},
      {57409, 0x53, false},    // keypad .
      {57410, 0xE035, false},  // keypad /
      {57411, 0x37, false},    // keypad *
      {57412, 0x4A, false},    // keypad -
      {57413, 0x4E, false},    // keypad +
      {57414, 0xE01C, false},  // keypad Enter
      {57417, 0x4B, false},    // keypad Left, Right, Up, Down
      {57418, 0x4D, false},   {57419, 0x48, false},  {57420, 0x50, false},
      {57421, 0x49, false},  // keypad PgUp, PgDn, Home, End, Ins, Del, 5
      {57422, 0x51, false},   {57423, 0x47, false},  {57424, 0x4F, false},
      {57425, 0x52, false},   {57426, 0x53, false},  {57427, 0x4C, false},
      {57441, 0x2A, true},  // left Shift, Ctrl, Alt, Super
      {57442, 0x1D, true},    {57443, 0x38, true},   {57444, 0xE05B, false},
      {57447, 0x36, true},  // right Shift, Ctrl, Alt, Super
      {57448, 0xE01D, true},  {57449, 0xE038, true}, {57450, 0xE05C, false},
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
      return key(0x03, CtrlKey);
    case 0x08:
    case 0x7F:
      return key(0x0E, 0);
    case 0x09:
      return key(0x0F, 0);
    case 0x0A:
      return key(0x1C, CtrlKey);
    case 0x0D:
      return key(0x1C, 0);
    case 0x1B:
      return key(0x01, 0);
    case 0x1C:
      return key(0x2B, CtrlKey);
    case 0x1D:
      return key(0x1B, CtrlKey);
    case 0x1E:
      return key(0x07, CtrlKey);
    case 0x1F:
      return key(0x0C, CtrlKey);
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

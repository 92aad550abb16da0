#include "hosts/terminal/input_decoder.h"

#include <cstring>
#include <string_view>

#include "hosts/terminal/cp437_unicode.h"

namespace terminal {

namespace {

constexpr uint8_t Esc = 0x1B;

struct AsciiKey {
  uint8_t scan;
  bool shifted;
};

// The US layout: the key and Shift for each printable character, 20h-7Eh.
constexpr AsciiKey PrintableKeys[95] = {
    {0x39, false}, {0x02, true},  {0x28, true},  {0x04, true},  {0x05, true},  {0x06, true},
    {0x08, true},  {0x28, false}, {0x0A, true},  {0x0B, true},  {0x09, true},  {0x0D, true},
    {0x33, false}, {0x0C, false}, {0x34, false}, {0x35, false}, {0x0B, false}, {0x02, false},
    {0x03, false}, {0x04, false}, {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false},
    {0x09, false}, {0x0A, false}, {0x27, true},  {0x27, false}, {0x33, true},  {0x0D, false},
    {0x34, true},  {0x35, true},  {0x03, true},  {0x1E, true},  {0x30, true},  {0x2E, true},
    {0x20, true},  {0x12, true},  {0x21, true},  {0x22, true},  {0x23, true},  {0x17, true},
    {0x24, true},  {0x25, true},  {0x26, true},  {0x32, true},  {0x31, true},  {0x18, true},
    {0x19, true},  {0x10, true},  {0x13, true},  {0x1F, true},  {0x14, true},  {0x16, true},
    {0x2F, true},  {0x11, true},  {0x2D, true},  {0x15, true},  {0x2C, true},  {0x1A, false},
    {0x2B, false}, {0x1B, false}, {0x07, true},  {0x0C, true},  {0x29, false}, {0x1E, false},
    {0x30, false}, {0x2E, false}, {0x20, false}, {0x12, false}, {0x21, false}, {0x22, false},
    {0x23, false}, {0x17, false}, {0x24, false}, {0x25, false}, {0x26, false}, {0x32, false},
    {0x31, false}, {0x18, false}, {0x19, false}, {0x10, false}, {0x13, false}, {0x1F, false},
    {0x14, false}, {0x16, false}, {0x2F, false}, {0x11, false}, {0x2D, false}, {0x15, false},
    {0x2C, false}, {0x1A, true},  {0x2B, true},  {0x1B, true},  {0x29, true},
};

Keystroke Tap(uint16_t code, int32_t word = -1, uint8_t modifiers = 0) {
  return Keystroke{code, word, modifiers, Keystroke::Tap};
}

// A character the terminal sent as it is; Alt (an ESC before it) leaves the word to the
// BIOS, which stores Alt's own words.
Keystroke CharacterKey(uint8_t c, uint8_t extra) {
  const bool alt = (extra & AltKey) != 0;
  if (c >= 0x20 && c < 0x7F) {
    const AsciiKey k = PrintableKeys[c - 0x20];
    const uint8_t mods = static_cast<uint8_t>(extra | (k.shifted ? ShiftKey : 0));
    return Tap(k.scan, alt ? -1 : (k.scan << 8 | c), mods);
  }
  auto key = [&](uint8_t scan, uint8_t mods) {
    return Tap(scan, alt ? -1 : (scan << 8 | c), static_cast<uint8_t>(extra | mods));
  };
  switch (c) {
    case 0x00:
      return Tap(0x03, alt ? -1 : 0x0300, static_cast<uint8_t>(extra | CtrlKey));
    case 0x08:
    case 0x7F:
      return Tap(0x0E, alt ? -1 : 0x0E08, extra);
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
  if (c >= 0x01 && c <= 0x1A) return key(PrintableKeys['a' + c - 1 - 0x20].scan, CtrlKey);
  return Tap(UnknownKeyCode, -1, extra);
}

// The PC key for a code point of the kitty protocol (its own numbers for the keys that have
// no character) or of a CSI u / modifyOtherKeys sequence. Sets `isModifier` for the shift
// keys themselves.
bool KittyKey(uint32_t cp, uint16_t& code, int32_t& word, bool& isModifier) {
  isModifier = false;
  word = -1;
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

// CSI n ~ keys.
uint16_t TildeKey(int n) {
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

// CSI / SS3 final letters of the cursor and function keys.
uint16_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return 0xE048;
    case 'B':
      return 0xE050;
    case 'C':
      return 0xE04D;
    case 'D':
      return 0xE04B;
    case 'E':
      return 0x4C;  // the keypad's 5, without Num Lock
    case 'F':
      return 0xE04F;
    case 'H':
      return 0xE047;
    case 'P':
      return 0x3B;
    case 'Q':
      return 0x3C;
    case 'R':
      return 0x3D;
    case 'S':
      return 0x3E;
    default:
      return 0;
  }
}

// The modifier parameter: 1 + a bit mask of Shift 1, Alt 2, Ctrl 4 (and Super and more,
// which the PC has not).
uint8_t ModifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return static_cast<uint8_t>(((bits & 1) ? ShiftKey : 0) | ((bits & 2) ? AltKey : 0) |
                              ((bits & 4) ? CtrlKey : 0));
}

// The code page 437 code that shows `cp`, or -1.
int Cp437CodeOf(char32_t cp) {
  for (int i = 1; i < 256; ++i)
    if (i != 0x20 && i != 0xFF && Cp437CodePoint(static_cast<uint8_t>(i)) == cp) return i;
  return -1;
}

}  // namespace

void InputDecoder::Feed(const uint8_t* data, size_t length, std::vector<Keystroke>& out) {
  // Decoded in slices of held bytes plus new ones; what stays unfinished is held again.
  while (length > 0) {
    const size_t room = held_.size() - heldLength_;
    const size_t take = length < room ? length : room;
    std::memcpy(&held_[heldLength_], data, take);
    heldLength_ += take;
    data += take;
    length -= take;
    uint8_t slice[MaxSequence];
    const size_t n = heldLength_;
    std::memcpy(slice, held_.data(), n);
    heldLength_ = 0;
    Run(slice, n, false, out);
  }
}

void InputDecoder::Expire(std::vector<Keystroke>& out) {
  uint8_t slice[MaxSequence];
  const size_t n = heldLength_;
  std::memcpy(slice, held_.data(), n);
  heldLength_ = 0;
  Run(slice, n, true, out);
  // A string that stopped coming is over.
  inApc_ = false;
}

void InputDecoder::Run(const uint8_t* p, size_t n, bool final, std::vector<Keystroke>& out) {
  size_t i = 0;
  while (i < n) {
    size_t used = DecodeOne(p + i, n - i, final, 0, out);
    if (used == 0) {
      // Unfinished: held for the next bytes, unless it could never finish in the room held.
      if (n - i >= MaxSequence) used = DecodeOne(p + i, n - i, true, 0, out);
      if (used == 0) {
        std::memcpy(held_.data(), p + i, n - i);
        heldLength_ = n - i;
        return;
      }
    }
    i += used;
  }
}

size_t InputDecoder::DecodeOne(const uint8_t* p, size_t n, bool final, uint8_t extra,
                               std::vector<Keystroke>& out) {
  const uint8_t b = p[0];
  if (inApc_) return DecodeApc(p, n, final);
  if (paste_ && b == Esc) {
    // Pasted text is typed as it is; only the end marker ends it.
    static const uint8_t End[] = {Esc, '[', '2', '0', '1', '~'};
    const size_t m = n < sizeof End ? n : sizeof End;
    if (std::memcmp(p, End, m) == 0) {
      if (m == sizeof End) {
        paste_ = false;
        return sizeof End;
      }
      if (!final) return 0;
    }
    out.push_back(CharacterKey(Esc, 0));
    return 1;
  }
  if (b == Esc && extra == 0) {
    if (n == 1) {
      if (!final) return 0;
      out.push_back(CharacterKey(Esc, 0));
      return 1;
    }
    if (p[1] == '[') {
      const size_t used = DecodeCsi(p, n, final, 0, out);
      return used;
    }
    if (p[1] == '_') return DecodeApc(p, n, final);
    if (p[1] == 'O') {
      if (n == 2 && !final) return 0;
      if (n == 2) {
        out.push_back(CharacterKey('O', AltKey));
        return 2;
      }
      return DecodeSs3(p, n, final, 0, out);
    }
    // ESC before anything else is Alt: the key after it, held with Alt.
    const size_t used = DecodeOne(p + 1, n - 1, final, AltKey, out);
    return used == 0 ? 0 : used + 1;
  }
  if (b == Esc) {
    // ESC ESC: Alt with a sequence or with Esc.
    if (n >= 2 && (p[1] == '[' || p[1] == 'O')) {
      if (n == 2 && !final) return 0;
      if (n > 2)
        return p[1] == '[' ? DecodeCsi(p, n, final, extra, out)
                           : DecodeSs3(p, n, final, extra, out);
    }
    if (n == 1 && !final) return 0;
    out.push_back(CharacterKey(Esc, extra));
    return 1;
  }
  if (b >= 0x80) return DecodeUtf8(p, n, final, extra, out);
  out.push_back(CharacterKey(b, extra));
  return 1;
}

// ESC _ ... ESC \: only terminals send these, the kitty graphics answer among them
// ("G" keys ";" message). A string longer than the decoder holds is passed over to its end.
size_t InputDecoder::DecodeApc(const uint8_t* p, size_t n, bool final) {
  const size_t start = inApc_ ? 0 : 2;
  for (size_t i = start; i + 1 < n; ++i) {
    if (p[i] != Esc || p[i + 1] != '\\') continue;
    if (!inApc_ && i > 2 && p[2] == 'G') {
      const std::string_view body(reinterpret_cast<const char*>(p + 3), i - 3);
      const size_t semicolon = body.find(';');
      if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK")
        replies_.kittyGraphics = true;
    }
    inApc_ = false;
    return i + 2;
  }
  if (!final) return 0;
  // Unfinished in all the room there is: everything but a last ESC, which may start the end.
  inApc_ = true;
  return n > 1 && p[n - 1] == Esc ? n - 1 : n;
}

size_t InputDecoder::DecodeSs3(const uint8_t* p, size_t, bool, uint8_t extra,
                               std::vector<Keystroke>& out) {
  const uint8_t final = p[2];
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence after all: Alt+O, and the byte after it on its own.
    out.push_back(CharacterKey('O', static_cast<uint8_t>(extra | AltKey)));
    return 2;
  }
  uint16_t code = LetterKey(final);
  if (final == 'M') code = 0xE01C;  // keypad Enter
  if (final >= 'p' && final <= 'y') {
    static const uint8_t Digits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    code = Digits[final - 'p'];
  }
  if (final == 'j') code = 0x37;
  if (final == 'k') code = 0x4E;
  if (final == 'm') code = 0x4A;
  if (final == 'n') code = 0x53;
  if (final == 'o') code = 0xE035;
  out.push_back(Tap(code != 0 ? code : UnknownKeyCode, -1, extra));
  return 3;
}

size_t InputDecoder::DecodeCsi(const uint8_t* p, size_t n, bool final, uint8_t extra,
                               std::vector<Keystroke>& out) {
  // CSI [private marker] parameters [intermediates] final; parameters split by ';', their
  // parts by ':'.
  constexpr int MaxParams = 8, MaxParts = 4;
  int params[MaxParams][MaxParts] = {};
  int partCount[MaxParams] = {};
  int paramCount = 0;
  uint8_t marker = 0, intermediate = 0;
  size_t i = 2;
  if (i < n && p[i] >= 0x3C && p[i] <= 0x3F) marker = p[i++];
  int param = 0, part = 0;
  bool any = false;
  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      int& v = params[param][part];
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
      if (partCount[param] < part + 1) partCount[param] = part + 1;
    } else if (c == ';') {
      if (param + 1 < MaxParams) ++param;
      part = 0;
    } else if (c == ':') {
      if (part + 1 < MaxParts) ++part;
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediate = c;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      // A byte that cannot be in a sequence: the sequence was cut off before it.
      out.push_back(Tap(UnknownKeyCode, -1, extra));
      return i;
    }
    if (i >= 40) {
      out.push_back(Tap(UnknownKeyCode, -1, extra));
      return i + 1;
    }
  }
  if (i >= n) {
    if (!final) return 0;
    if (n == 2) {
      out.push_back(CharacterKey('[', static_cast<uint8_t>(extra | AltKey)));
      return 2;
    }
    out.push_back(Tap(UnknownKeyCode, -1, extra));
    return n;
  }
  paramCount = any || param > 0 ? param + 1 : 0;
  const uint8_t f = p[i];
  const size_t used = i + 1;
  auto value = [&](int index, int sub = 0) { return index < paramCount ? params[index][sub] : 0; };

  if (marker == '?') {
    // Answers to the questions asked at start; nothing a key sends.
    if (f == 'y' && intermediate == '$' && value(0) == 2026) replies_.syncMode = value(1);
    if (f == 'u') replies_.kittyFlags = value(0);
    if (f == 'c') {
      replies_.deviceAttributes = true;
      // The attributes one by one, however many there are: 4 is sixel.
      int attribute = 0;
      for (size_t k = 3; k <= i; ++k) {
        if (p[k] >= '0' && p[k] <= '9') {
          attribute = attribute * 10 + (p[k] - '0');
          if (attribute > 100000) attribute = 100000;
          continue;
        }
        if (attribute == 4) replies_.sixel = true;
        attribute = 0;
      }
    }
    // XTSMGRAPHICS: item 2 (the sixel area), status 0 (success), width, height.
    if (f == 'S' && value(0) == 2 && value(1) == 0) {
      replies_.sixelWidth = value(2);
      replies_.sixelHeight = value(3);
    }
    return used;
  }
  if (marker == 0 && f == 't' && intermediate == 0) {
    // Window operations' answers: 4 the text area, 6 the cell, in pixels (height first).
    if (value(0) == 4) {
      replies_.windowHeight = value(1);
      replies_.windowWidth = value(2);
    } else if (value(0) == 6) {
      replies_.cellHeight = value(1);
      replies_.cellWidth = value(2);
    }
    return used;
  }
  if (marker != 0) {
    out.push_back(Tap(UnknownKeyCode, -1, extra));
    return used;
  }

  const uint8_t mods = static_cast<uint8_t>(extra | ModifiersOf(value(1)));
  // The kitty protocol's event type, after the modifiers: 1 press, 2 repeat, 3 release.
  const int event = paramCount > 1 && partCount[1] > 1 ? params[1][1] : 0;
  const Keystroke::Kind kind = event == 3   ? Keystroke::Up
                               : event >= 1 ? Keystroke::Down
                                            : Keystroke::Tap;
  auto emit = [&](uint16_t code, int32_t word, uint8_t modifiers) {
    out.push_back(Keystroke{code, word, modifiers, kind});
  };

  if (f == '~') {
    const int key = value(0);
    if (key == 200 && intermediate == 0) {
      paste_ = true;
      return used;
    }
    if (key == 201) return used;
    if (key == 27) {
      // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~
      uint16_t code = 0;
      int32_t word = -1;
      bool isModifier = false;
      if (KittyKey(static_cast<uint32_t>(value(2)), code, word, isModifier))
        emit(code, -1, static_cast<uint8_t>(extra | ModifiersOf(value(1))));
      else
        emit(UnknownKeyCode, -1, mods);
      return used;
    }
    const uint16_t code = TildeKey(key);
    emit(code != 0 ? code : UnknownKeyCode, -1, mods);
    return used;
  }
  if (f == 'u') {
    uint16_t code = 0;
    int32_t word = -1;
    bool isModifier = false;
    const auto cp = static_cast<uint32_t>(value(0));
    if (KittyKey(cp, code, word, isModifier)) {
      // The shift keys carry their own bit in the modifiers; they are the key itself.
      emit(code, -1, isModifier ? 0 : mods);
    } else {
      const int character = Cp437CodeOf(cp);
      if (character > 0)
        emit(CharacterKeyCode, character, mods);
      else
        emit(UnknownKeyCode, -1, mods);
    }
    return used;
  }
  if (f == 'Z') {
    emit(0x0F, -1, static_cast<uint8_t>(mods | ShiftKey));
    return used;
  }
  const uint16_t code = LetterKey(f);
  emit(code != 0 ? code : UnknownKeyCode, -1, mods);
  return used;
}

size_t InputDecoder::DecodeUtf8(const uint8_t* p, size_t n, bool final, uint8_t extra,
                                std::vector<Keystroke>& out) {
  const uint8_t b = p[0];
  size_t length = 0;
  char32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
  } else {
    out.push_back(Tap(UnknownKeyCode, -1, extra));
    return 1;
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= n) {
      if (!final) return 0;
      out.push_back(Tap(UnknownKeyCode, -1, extra));
      return k;
    }
    if ((p[k] & 0xC0) != 0x80) {
      out.push_back(Tap(UnknownKeyCode, -1, extra));
      return k;
    }
    cp = cp << 6 | (p[k] & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  const bool valid = !((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
                       (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF);
  const int character = valid ? Cp437CodeOf(cp) : -1;
  if (character > 0)
    out.push_back(Tap(CharacterKeyCode, character, extra));
  else
    out.push_back(Tap(UnknownKeyCode, -1, extra));
  return length;
}

}  // namespace terminal

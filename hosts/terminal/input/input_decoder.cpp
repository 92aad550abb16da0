#include "hosts/terminal/input/input_decoder.h"

#include <cstring>

#include "hosts/terminal/input/control_sequence_keys.h"
#include "hosts/terminal/input/sequence_scanner.h"

namespace terminal {

namespace {

constexpr uint8_t Esc = 0x1B;

Keystroke Unknown(uint8_t extra) {
  return Keystroke{UnknownKeyCode, extra, Keystroke::Tap};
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
}

bool InputDecoder::HoldingAnswer() const {
  size_t at = 0;
  // ESC ESC: Alt with what follows.
  if (heldLength_ >= 2 && held_[0] == Esc && held_[1] == Esc) at = 1;
  if (heldLength_ < at + 3 || held_[at] != Esc) return false;
  return held_[at + 1] == '[' || IsStringIntroducer(held_[at + 1]);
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
    if (p[1] == '[') return DecodeControlSequence(p, n, final, 0, out);
    if (p[1] == 'O') {
      if (n == 2 && !final) return 0;
      if (n == 2) {
        out.push_back(CharacterKey('O', AltKey));
        return 2;
      }
      return DecodeSs3(p, 0, out);
    }
    if (IsStringIntroducer(p[1])) return DecodeControlString(p, n, final, 0, out);
    // ESC before anything else is Alt: the key after it, held with Alt.
    const size_t used = DecodeOne(p + 1, n - 1, final, AltKey, out);
    return used == 0 ? 0 : used + 1;
  }
  if (b == Esc) {
    // ESC ESC: Alt with a sequence or with Esc.
    if (n >= 2 && (p[1] == '[' || p[1] == 'O')) {
      if (n == 2 && !final) return 0;
      if (n > 2)
        return p[1] == '[' ? DecodeControlSequence(p, n, final, extra, out)
                           : DecodeSs3(p, extra, out);
    }
    if (n == 1 && !final) return 0;
    out.push_back(CharacterKey(Esc, extra));
    return 1;
  }
  if (b >= 0x80) return DecodeUtf8(p, n, final, extra, out);
  out.push_back(CharacterKey(b, extra));
  return 1;
}

size_t InputDecoder::DecodeSs3(const uint8_t* p, uint8_t extra, std::vector<Keystroke>& out) {
  const uint8_t final = p[2];
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence after all: Alt+O, and the byte after it on its own.
    out.push_back(CharacterKey('O', static_cast<uint8_t>(extra | AltKey)));
    return 2;
  }
  out.push_back(Ss3Key(final, extra));
  return 3;
}

size_t InputDecoder::DecodeControlSequence(const uint8_t* p, size_t n, bool final, uint8_t extra,
                                           std::vector<Keystroke>& out) {
  Sequence s;
  const ScanResult scan = ScanControlSequence(p, n, s);
  if (scan.kind == ScanResult::NeedMore) {
    if (!final) return 0;
    if (n == 2) {
      out.push_back(CharacterKey('[', static_cast<uint8_t>(extra | AltKey)));
      return 2;
    }
  }
  if (scan.kind != ScanResult::Complete) {
    // Cut off, or broken by a byte no sequence holds: the start of an answer is dropped,
    // anything else was some key.
    if (!OnlyAnswerStarts(s)) out.push_back(Unknown(extra));
    return scan.used;
  }
  if (TakeReply(s, replies_)) return scan.used;
  if (s.marker == 0 && s.final == '~') {
    if (s.Param(0) == 200 && s.intermediate == 0) {
      paste_ = true;
      return scan.used;
    }
    if (s.Param(0) == 201) return scan.used;
  }
  out.push_back(SequenceKey(s, extra));
  return scan.used;
}

size_t InputDecoder::DecodeControlString(const uint8_t* p, size_t n, bool final, uint8_t extra,
                                         std::vector<Keystroke>& out) {
  Sequence s;
  const ScanResult scan = ScanControlString(p, n, s);
  if (scan.kind == ScanResult::Complete) {
    TakeReply(s, replies_);
    return scan.used;
  }
  if (scan.kind == ScanResult::NeedMore && !final) return 0;
  // No string after all: Alt with the introducer's key, and the bytes after it on their own.
  out.push_back(CharacterKey(p[1], static_cast<uint8_t>(extra | AltKey)));
  return 2;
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
    out.push_back(Unknown(extra));
    return 1;
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= n) {
      if (!final) return 0;
      out.push_back(Unknown(extra));
      return k;
    }
    if ((p[k] & 0xC0) != 0x80) {
      out.push_back(Unknown(extra));
      return k;
    }
    cp = cp << 6 | (p[k] & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  const bool valid = !((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
                       (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF);
  out.push_back(valid ? CodePointKey(cp, extra) : Unknown(extra));
  return length;
}

}  // namespace terminal

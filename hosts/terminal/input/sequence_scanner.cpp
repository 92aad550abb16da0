/*
 * Splits one escape sequence at the start of a byte buffer into its fields, without giving it a
 * meaning. Both scanners clear the Sequence and start again from the introducer on each call, so
 * after NeedMore the caller must pass the earlier bytes again along with the new ones. They read
 * from the third byte on without checking the first two, so n must be at least 2.
 */
#include "hosts/terminal/input/sequence_scanner.h"

namespace terminal {

namespace {

constexpr uint8_t Esc = 0x1B, Bel = 0x07;

}  // namespace

bool IsStringIntroducer(uint8_t byte) {
  return byte == '_' || byte == 'P' || byte == ']' || byte == '^' || byte == 'X';
}

ScanResult ScanControlSequence(const uint8_t* p, size_t n, Sequence& s) {
  s = Sequence{};
  s.introducer = '[';
  size_t i = 2;
  if (i < n && p[i] >= 0x3C && p[i] <= 0x3F) s.marker = p[i++];
  int param = 0, part = 0;
  bool any = false;
  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      int& v = s.params[param][part];
      // Digits past the cap are dropped, so the value never exceeds 999999 and cannot overflow.
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
      if (s.parts[param] < part + 1) s.parts[param] = part + 1;
    } else if (c == ';') {
      if (param + 1 < Sequence::MaxParams) ++param;
      part = 0;
    } else if (c == ':') {
      if (part + 1 < Sequence::MaxParts) ++part;
    } else if (c >= 0x20 && c <= 0x2F) {
      s.intermediate = c;
    } else if (c >= 0x40 && c <= 0x7E) {
      s.final = c;
      // A lone separator counts too: ESC [ ; A gives 2 parameters, ESC [ A gives 0.
      s.count = any || param > 0 ? param + 1 : 0;
      return ScanResult{ScanResult::Complete, i + 1};
    } else {
      // A control character or a private marker out of place: no sequence has it.
      s.count = any || param > 0 ? param + 1 : 0;
      // The offending byte is not counted as used, so an ESC here can still start the next
      // sequence.
      return ScanResult{ScanResult::Broken, i};
    }
    if (i + 1 >= MaxControlSequence) {
      s.count = any || param > 0 ? param + 1 : 0;
      return ScanResult{ScanResult::Broken, i + 1};
    }
  }
  s.count = any || param > 0 ? param + 1 : 0;
  return ScanResult{ScanResult::NeedMore, n};
}

ScanResult ScanControlString(const uint8_t* p, size_t n, Sequence& s) {
  s = Sequence{};
  s.introducer = p[1];
  s.text = p + 2;
  for (size_t i = 2; i < n; ++i) {
    if (p[i] == Bel) {
      s.textLength = i - 2;
      return ScanResult{ScanResult::Complete, i + 1};
    }
    if (p[i] == Esc) {
      // The ESC may be half of ST, so the next byte must decide; until then textLength includes
      // it.
      if (i + 1 >= n) break;
      if (p[i + 1] != '\\') return ScanResult{ScanResult::Broken, i};
      s.textLength = i - 2;
      return ScanResult{ScanResult::Complete, i + 2};
    }
    // Text is printable characters and the format effectors; anything else is no string.
    if (p[i] < 0x08 || (p[i] > 0x0D && p[i] < 0x20)) return ScanResult{ScanResult::Broken, i};
    if (i + 1 >= MaxControlString) return ScanResult{ScanResult::Broken, i + 1};
  }
  s.textLength = n - 2;
  return ScanResult{ScanResult::NeedMore, n};
}

}  // namespace terminal

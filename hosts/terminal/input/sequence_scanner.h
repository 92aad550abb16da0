// The grammar of the escape sequences a terminal sends, apart from what they mean (ECMA-48
// 5.4 and 5.6): a control sequence is CSI (ESC [), parameter bytes 30h-3Fh, intermediate bytes
// 20h-2Fh and one final byte 40h-7Eh; a control string is APC (ESC _), DCS (ESC P), OSC
// (ESC ]), PM (ESC ^) or SOS (ESC X), its text, and the string terminator ST (ESC \), or BEL,
// with which xterm ends its OSC answers. The scanner reads bytes as they stand; whoever calls
// it keeps the unfinished ones and calls again with more.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal {

struct Sequence {
  static constexpr int MaxParams = 24, MaxParts = 4;

  uint8_t introducer = 0;    // '[' for a control sequence, '_', 'P', ']', '^' or 'X' for a string
  uint8_t marker = 0;        // the private marker 3Ch-3Fh before the parameters, or 0
  uint8_t intermediate = 0;  // the last intermediate byte, or 0
  uint8_t final = 0;
  // Parameters split by ';', their parts by ':'; the ones beyond the last slot run into it.
  int count = 0;  // the parameters given, 0 when none
  int params[MaxParams][MaxParts] = {};
  int parts[MaxParams] = {};  // the parts given of each parameter
  // A control string's text, between its introducer and its terminator, in the scanned bytes.
  const uint8_t* text = nullptr;
  size_t textLength = 0;

  // Parameter `index` (part `part`), or `fallback` where it was not given.
  int Param(int index, int fallback = 0) const {
    return index < count && parts[index] > 0 ? params[index][0] : fallback;
  }
  int Part(int index, int part) const {
    return index < count && part < parts[index] ? params[index][part] : 0;
  }
};

// Packs what tells control sequences apart (final byte, intermediate, private marker) into one
// number, so that a table can be keyed on it.
constexpr uint32_t SequenceId(uint8_t final, uint8_t intermediate = 0, uint8_t marker = 0) {
  return static_cast<uint32_t>(marker) << 16 | static_cast<uint32_t>(intermediate) << 8 | final;
}
inline uint32_t SequenceId(const Sequence& s) {
  return SequenceId(s.final, s.intermediate, s.marker);
}

struct ScanResult {
  enum Kind : uint8_t {
    Complete,  // the whole sequence, `used` bytes
    NeedMore,  // no end yet in the bytes there; what is known so far is filled in
    Broken,    // a byte that has no place in it: it ended before byte `used`, or ran too long
  };
  Kind kind;
  size_t used;
};

// The longest control sequence taken: device attributes can list twenty numbers.
constexpr size_t MaxControlSequence = 96;
// The longest control string taken, terminator included.
constexpr size_t MaxControlString = 128;

// `p` starts with ESC [.
ScanResult ScanControlSequence(const uint8_t* p, size_t n, Sequence& s);
// `p` starts with ESC and a string introducer; the text points into `p`.
ScanResult ScanControlString(const uint8_t* p, size_t n, Sequence& s);
bool IsStringIntroducer(uint8_t byte);

}  // namespace terminal

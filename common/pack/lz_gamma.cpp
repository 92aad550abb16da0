/*
 * Packs bytes by finding the cheapest way, counted in bits, to each place in the input, and
 * unpacks them again. LzPack goes through the input once from front to back, carrying two arrivals
 * for each place, one ending in literals and one in a match, because the next item's flag bit and
 * the use of the last offset depend on which it was. It then walks back from the end to collect
 * the chosen items, and Emit writes them. LzUnpack reads the same stream with the same alternation
 * of flags.
 */
#include "common/pack/lz_gamma.h"

#include <algorithm>
#include <limits>

namespace pack {

namespace {

// Half the range, so that adding an item's bits to an unreached cost cannot wrap round to a small
// one.
constexpr uint32_t Unreached = std::numeric_limits<uint32_t>::max() / 2;
// One more than the highest `high` a match can have, so the end mark cannot be taken for an
// offset.
constexpr uint32_t EndHigh = 256;
// How many earlier places with the same two bytes the match finder tries at each place, and
// the match length taken as it is, without the shorter ones and the places inside it: past
// these the image packs no smaller and the parse of long runs of one byte stays linear.
constexpr uint32_t ChainSteps = 8192;
constexpr uint32_t LongEnough = 1024;

// One bit, and two more for each bit below the top one: 5 is halved twice and costs 1 + 2 + 2 = 5
// bits.
uint32_t GammaBits(uint32_t value) {
  uint32_t bits = 1;
  for (; value > 1; value >>= 1) bits += 2;
  return bits;
}

// The cost without the flag bit, which the caller adds. Offset 300 with length 5: high is 299 /
// 256 + 1 = 2 for 3 bits, the low byte 8, gamma(4) 5, together 16.
uint32_t NewMatchBits(uint32_t offset, uint32_t length) {
  return GammaBits((offset - 1) / 256 + 1) + 8 + GammaBits(length - 1);
}

// The best way found to each place, arriving by a literal run or by a match.
struct ByLiterals {
  uint32_t cost = Unreached;
  uint32_t run = 0;         // the run's length so far
  uint32_t lastOffset = 0;  // of the match before the run, 0 for none
};

struct ByMatch {
  uint32_t cost = Unreached;
  uint32_t length = 0;
  uint32_t offset = 0;
  bool afterLiterals = false;
  bool repeated = false;  // at the last offset
};

struct Candidate {
  uint32_t shortest, longest, offset;  // every length in shortest..longest at offset
};

// Mixes bits and whole bytes in one vector. A bit byte gets its place when its first bit is
// written and is filled in later, while literals go behind it; this is the order in which the
// decoder fetches them. The place is kept as an index, since the vector may move as it grows.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bit(bool bit) {
    if (free_ == 0) {
      bitByte_ = out_.size();
      out_.push_back(0);
      free_ = 8;
    }
    --free_;
    if (bit) out_[bitByte_] = static_cast<uint8_t>(out_[bitByte_] | 1u << free_);
  }
  // `value` must be at least 1, or the search for the top bit finds none. 5, binary 101, is
  // written 10 11 0.
  void Gamma(uint32_t value) {
    int top = 31;
    while ((value >> top) == 0) --top;
    for (int k = top - 1; k >= 0; --k) {
      Bit(true);
      Bit(((value >> k) & 1) != 0);
    }
    Bit(false);
  }
  void Byte(uint8_t byte) { out_.push_back(byte); }

 private:
  std::vector<uint8_t>& out_;
  size_t bitByte_ = 0;
  int free_ = 0;
};

struct Item {
  bool literals;
  bool repeated;
  uint32_t at, length, offset;
};

void Emit(const std::vector<uint8_t>& input, const std::vector<Item>& items,
          std::vector<uint8_t>& packed) {
  packed.clear();
  BitWriter out(packed);
  bool afterLiterals = false;
  for (const Item& item : items) {
    if (item.literals) {
      out.Bit(false);
      out.Gamma(item.length);
      for (uint32_t k = 0; k < item.length; ++k) out.Byte(input[item.at + k]);
    } else if (item.repeated) {
      out.Bit(true);
      out.Gamma(item.length);
    } else {
      out.Bit(!afterLiterals);
      out.Gamma((item.offset - 1) / 256 + 1);
      out.Byte(static_cast<uint8_t>((item.offset - 1) & 0xFF));
      out.Gamma(item.length - 1);
    }
    afterLiterals = item.literals;
  }
  // The end mark begins like a new match, so its flag too depends on the item before. Empty input
  // gives just this mark.
  out.Bit(!afterLiterals);
  out.Gamma(EndHigh);
}

}  // namespace

bool LzPack(const std::vector<uint8_t>& input, std::vector<uint8_t>& packed) {
  const uint32_t n = static_cast<uint32_t>(input.size());
  std::vector<ByLiterals> lit(n + 1);
  std::vector<ByMatch> match(n + 1);
  std::vector<int32_t> head(65536, -1), previous(n, -1);
  std::vector<Candidate> candidates;
  // The start counts as just after a match, with offset 0: no last offset to repeat yet.
  match[0].cost = 0;
  uint32_t inLongMatchUntil = 0;

  auto reach = [&](uint32_t to, uint32_t cost, uint32_t length, uint32_t offset, bool afterLit,
                   bool repeated) {
    // At equal cost the first arrival stays.
    if (cost >= match[to].cost) return;
    match[to] = ByMatch{cost, length, offset, afterLit, repeated};
  };
  auto common = [&](uint32_t at, uint32_t from, uint32_t most) {
    uint32_t length = 0;
    while (length < most && input[at + length] == input[from + length]) ++length;
    return length;
  };

  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t most = std::min(n - i, LzMaxRun);
    const ByMatch& m = match[i];
    const ByLiterals& l = lit[i];
    // Literal runs: one begun after a match, or the run that arrived here one longer.
    if (m.cost < Unreached && m.cost + 10 < lit[i + 1].cost)
      lit[i + 1] = ByLiterals{m.cost + 10, 1, m.offset};
    if (l.cost < Unreached && l.run < LzMaxRun) {
      // Lengthening a run replaces its gamma count: from 2 to 3 costs only the byte's 8 bits, from
      // 3 to 4 two more.
      const uint32_t cost = l.cost - GammaBits(l.run) + GammaBits(l.run + 1) + 8;
      if (cost < lit[i + 1].cost) lit[i + 1] = ByLiterals{cost, l.run + 1, l.lastOffset};
    }

    candidates.clear();
    if (i + 1 < n && i >= inLongMatchUntil) {
      const uint32_t key = static_cast<uint32_t>(input[i]) << 8 | input[i + 1];
      uint32_t best = 1, steps = 0;
      for (int32_t j = head[key]; j >= 0 && i - static_cast<uint32_t>(j) <= LzMaxOffset &&
                                  steps < ChainSteps && best < most;
           j = previous[static_cast<uint32_t>(j)], ++steps) {
        const uint32_t from = static_cast<uint32_t>(j);
        // A place that differs at index `best` cannot give a longer match, so the full comparison
        // is spared.
        if (input[from + best] != input[i + best]) continue;
        const uint32_t length = common(i, from, most);
        if (length <= best) continue;
        // The chain runs from near to far, so each length is offered at the nearest offset found
        // for it. If offset 10 matches 5 bytes and offset 300 matches 9, lengths 2 to 5 take
        // offset 10 and 6 to 9 take 300.
        candidates.push_back(Candidate{best + 1, length, i - from});
        best = length;
        if (length >= LongEnough) break;
      }
      if (best >= LongEnough) {
        candidates = {Candidate{best, best, candidates.back().offset}};
        inLongMatchUntil = i + best;
      }
    }
    if (i + 1 < n) {
      const uint32_t key = static_cast<uint32_t>(input[i]) << 8 | input[i + 1];
      // Entered after the search, so that a place never finds itself, and inside long matches too,
      // so that later places can refer there.
      previous[i] = head[key];
      head[key] = static_cast<int32_t>(i);
    }

    // A new match after whichever arrival is cheaper; one at the last offset only after a run.
    const bool fromLiterals = l.cost < m.cost;
    const uint32_t base = (fromLiterals ? l.cost : m.cost) + 1;
    if (base < Unreached) {
      for (const Candidate& c : candidates)
        for (uint32_t length = c.shortest; length <= c.longest; ++length)
          reach(i + length, base + NewMatchBits(c.offset, length), length, c.offset, fromLiterals,
                false);
    }
    if (l.cost < Unreached && l.lastOffset != 0 && i >= inLongMatchUntil) {
      const uint32_t length = common(i, i - l.lastOffset, std::min(most, LongEnough));
      // Even one byte pays here: a flag and gamma(1) are 2 bits.
      for (uint32_t k = 1; k <= length; ++k)
        reach(i + k, l.cost + 1 + GammaBits(k), k, l.lastOffset, true, true);
    }
  }

  // Back from the end along the cheapest arrivals.
  const bool endByLiterals = lit[n].cost < match[n].cost;
  if ((endByLiterals ? lit[n].cost : match[n].cost) >= Unreached) return false;
  std::vector<Item> items;
  bool byLiterals = endByLiterals;
  for (uint32_t i = n; i > 0;) {
    if (byLiterals) {
      // The run's whole length was carried along, so one step leads back to its start, which a
      // match or the input's beginning reached.
      const uint32_t run = lit[i].run;
      items.push_back(Item{true, false, i - run, run, 0});
      i -= run;
      byLiterals = false;
    } else {
      const ByMatch& m = match[i];
      items.push_back(Item{false, m.repeated, i - m.length, m.length, m.offset});
      i -= m.length;
      byLiterals = m.afterLiterals;
    }
  }
  std::reverse(items.begin(), items.end());
  Emit(input, items, packed);
  return true;
}

bool LzUnpack(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& output) {
  output.clear();
  size_t at = 0;
  // The marker moves up with each shift. When it alone is left, the shift makes zero and the next
  // byte comes in with the marker behind it: A0h gives a 1 and leaves 41h.
  uint8_t bits = 0x80;  // DL: the bits left, then a 1 that marks their end
  bool failed = false;
  auto bit = [&]() -> bool {
    bool carry = (bits & 0x80) != 0;
    bits = static_cast<uint8_t>(bits << 1);
    if (bits != 0) return carry;
    if (at >= packed.size()) {
      failed = true;
      return false;
    }
    const uint8_t byte = packed[at++];
    bits = static_cast<uint8_t>(byte << 1 | (carry ? 1 : 0));
    return (byte & 0x80) != 0;
  };
  // CX: a value past 16 bits is a stream the decoder would misread.
  auto gamma = [&]() -> uint32_t {
    uint32_t value = 1;
    while (!failed && bit()) {
      value = value << 1 | (bit() ? 1 : 0);
      if (value > 0xFFFF) failed = true;
    }
    return value;
  };
  auto copy = [&](uint32_t offset, uint32_t length) {
    if (offset == 0 || offset > output.size() || output.size() + length > limit) {
      failed = true;
      return;
    }
    // One byte at a time, reading what was just written: offset 1 with length 5 repeats the last
    // byte five times.
    for (uint32_t k = 0; k < length; ++k) output.push_back(output[output.size() - offset]);
  };
  uint32_t lastOffset = 0;
  bool afterMatch = true;
  while (!failed) {
    bool newMatch;
    if (afterMatch) {
      newMatch = bit();
      if (!newMatch && !failed) {
        const uint32_t count = gamma();
        // Both ends are checked before the literals are copied; the packed data and the output
        // limit may each cut a run short.
        if (failed || at + count > packed.size() || output.size() + count > limit) return false;
        output.insert(output.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                      packed.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        afterMatch = false;
        continue;
      }
    } else {
      newMatch = !bit();
      if (!newMatch) {
        const uint32_t length = gamma();
        if (lastOffset == 0) return false;
        copy(lastOffset, length);
        afterMatch = true;
        continue;
      }
    }
    const uint32_t high = gamma();
    if (failed) return false;
    if (high >= EndHigh) return true;  // CH not zero
    if (at >= packed.size()) return false;
    lastOffset = (high - 1) * 256 + packed[at++] + 1;
    const uint32_t length = (gamma() + 1) & 0xFFFF;  // INC CX
    copy(lastOffset, length);
    afterMatch = true;
  }
  return false;
}

}  // namespace pack

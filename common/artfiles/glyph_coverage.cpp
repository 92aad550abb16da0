/*
 * Works out which characters a font leaves without a glyph and words the list for messages. The
 * codes found for the whole set are narrowed to those a drawing uses, so both lists come in
 * ascending order.
 */
#include "common/artfiles/glyph_coverage.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

#include "common/terminal_text/cp437_unicode.h"

namespace artfiles {
namespace {

bool Counts(const CharacterSet& set, uint8_t code) {
  return !terminal::IsBlankGlyph(code) && !set.held.test(code);
}

}  // namespace

std::string CharacterName(uint8_t code) {
  char point[16];
  std::snprintf(point, sizeof point, "U+%04X ",
                static_cast<unsigned>(terminal::Cp437CodePoint(code)));
  return point + std::string(terminal::Cp437Utf8(code));
}

std::vector<uint8_t> CodesLacking(const CharacterSet& set) {
  std::vector<uint8_t> codes;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code)
    if (Counts(set, static_cast<uint8_t>(code))) codes.push_back(static_cast<uint8_t>(code));
  return codes;
}

std::vector<uint8_t> CodesLacking(const CharacterSet& set, std::span<const uint8_t> cells) {
  std::bitset<256> used;
  // Steps over the attributes: characters sit at the even offsets. The bitset drops repeats, so a
  // code used many times is listed once.
  for (size_t i = 0; i < cells.size(); i += 2) used.set(cells[i]);
  std::vector<uint8_t> codes;
  for (const uint8_t code : CodesLacking(set))
    if (used.test(code)) codes.push_back(code);
  return codes;
}

std::string NameCodes(const std::vector<uint8_t>& codes, size_t most) {
  std::string names;
  const size_t named = std::min(codes.size(), most);
  for (size_t i = 0; i < named; ++i) {
    // " and " joins the last name only when nothing is left out. Three codes with `most` 3 give
    // "a, b and c"; seven give "a, b, c" and then " and 4 more".
    if (i > 0) names += i + 1 == named && named == codes.size() ? " and " : ", ";
    names += CharacterName(codes[i]);
  }
  if (named < codes.size()) names += " and " + std::to_string(codes.size() - named) + " more";
  return names;
}

}  // namespace artfiles

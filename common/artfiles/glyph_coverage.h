// What a character set read through a PSF's Unicode table lacks, in the words messages use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/artfiles/font_file.h"

namespace artfiles {

// A code's character as messages name it: "U+2584 ▄".
std::string CharacterName(uint8_t code);

// The codes `set` has no glyph for, in order, among the characters of `cells` (character and
// attribute bytes in turn) or, with no cells, among all 256. The blank glyphs 00h, 20h and
// FFh never count: a font without them draws them as they are drawn anyway.
std::vector<uint8_t> CodesLacking(const CharacterSet& set);
std::vector<uint8_t> CodesLacking(const CharacterSet& set, std::span<const uint8_t> cells);

// "U+2593 ▓, U+2584 ▄, U+2580 ▀ and 4 more": at most `most` names, then how many more.
std::string NameCodes(const std::vector<uint8_t>& codes, size_t most);

}  // namespace artfiles

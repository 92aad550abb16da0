// The template the kit offers an artist: an 80x25 drawing, the size of a logo, with the rows
// the scroller runs over marked (rows 23 to 25: the first scroller row is always row 23, a
// second 24, a third 25), as an XBIN and as ANSI art. Either read back as a logo makes a show.
#pragma once

#include <cstdint>
#include <vector>

#include "common/artfiles/xbin.h"

namespace make {

// The template's cells: 80x25 (character, attribute) pairs.
std::vector<uint8_t> LogoTemplateCells();

// As an XBIN (no font of its own: the show's font stays) and as ANSI art with a SAUCE record
// of 80 columns, the rows one after the other as the editors write them.
std::vector<uint8_t> LogoTemplateXBin();
std::vector<uint8_t> LogoTemplateAnsi();

}  // namespace make

// The banner laid out into the scroll text the program parks: ScrollRows rows of RowStride
// bytes one after the other, top row first (1920 bytes whatever the rows). A band row holds
// 1920 / 2 / rows cells: 320, 480 or 960 for 3, 2 or 1 rows. A banner of at most half a row
// is stored twice in each row, so that it passes twice a cycle as the built-in one does; a
// longer one once. Blank cells fill the rest.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "assets/show_shape.h"

namespace show {

// A cell the band shows as black: a space, white on black, as the built-in art's blanks.
constexpr uint8_t BlankCharacter = 0x20, BlankAttribute = 0x0F;

// The cells of a band row for `rows` rows.
constexpr int BandRowCells(int rows) {
  return ScrollTextBytes / 2 / rows;
}

// `cells` is a drawing `width` cells wide, row-major (character, attribute) pairs, with at
// least `rows` rows of which the first `rows` are laid out. Throws std::invalid_argument
// saying what is wrong and the limit when the banner is wider than a band row, has fewer
// rows than asked or `rows` is not 1 to 3.
std::array<uint8_t, ScrollTextBytes> LayOutBanner(std::span<const uint8_t> cells, int width,
                                                  int rows);

}  // namespace show

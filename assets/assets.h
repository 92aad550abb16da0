// The program's built-in art: two drawings, two character sets and the band's row count,
// constant data that nothing writes.
#pragma once

#include <stdint.h>

// The logo screen: one ScreenImage, 25 rows of 80 cells (character, attribute).
constexpr uint16_t LogoBytes = 4000;
extern const uint8_t LogoBlock[LogoBytes];

// The scroll text: three rows of 320 cells, one after the other, top row first.
constexpr uint16_t ScrollTextBytes = 1920;
extern const uint8_t ScrollTextBlock[ScrollTextBytes];

// 256 glyphs of 16 rows each, code 0 first, the high bit the leftmost pixel.
constexpr uint16_t FontBytes = 4096;
extern const uint8_t TitleFont[FontBytes];  // the hand-drawn set of the show
extern const uint8_t TextFont[FontBytes];   // the ordinary code-page-437 shapes

// The rows of the scroll text and of the band.
constexpr int16_t ScrollRows = 3;

// The program's built-in art: two drawings, two character sets and the band's row count,
// constant data that nothing writes.
//
// Each is an object of fixed size and place in the program image, so that a show of other
// art is this program with other bytes at these places (glowbug-make finds them in the
// image's link). The program reads them only through their far addresses (copies, the BIOS's
// font load, a peek), never as C++ values the compiler could fold into the code: what the
// machine holds at those places is what runs.
#pragma once

#include <stdint.h>

#include "assets/show_shape.h"
#include "platform/vga_mode3.h"

// The logo screen: one ScreenImage, 25 rows of 80 cells (character, attribute).
constexpr uint16_t LogoBytes = Mode3PageBytes;
extern const uint8_t LogoBlock[LogoBytes];

// The scroll text (ScrollTextBytes: show_shape.h).
extern const uint8_t ScrollTextBlock[ScrollTextBytes];

// 256 glyphs of 16 rows each, code 0 first, the high bit the leftmost pixel.
constexpr uint16_t FontBytes = 4096;
extern const uint8_t TitleFont[FontBytes];  // the hand-drawn set of the show
extern const uint8_t TextFont[FontBytes];   // the ordinary code-page-437 shapes

// The rows of the scroll text and of the band (IsScrollRowCount), stored as a signed 16-bit
// word.
extern const int16_t ScrollRows;

// How the show wants the VGA set for it: a flags byte, then DAC registers 00h-3Fh of 6-bit R,
// G, B, as one INT 10h AX=1012h call loads them: the show's 16 colours at the registers mode
// 3's attribute controller map sends them to (0-5, 14h, 7, 38h-3Fh), the other 48 as the
// BIOS's mode set leaves them, so that only the colours shown change. One call costs the
// program less than a call for each run of registers. All zero without LookPalette; the
// built-in show has no flag set.
constexpr uint16_t ShowLookBytes = 193;
constexpr uint8_t LookPalette = 0x01;     // the 16 colours below in place of the default ones
constexpr uint8_t LookIceColours = 0x02;  // attribute bit 7 a bright background, no blinking
constexpr uint8_t LookEightDots = 0x04;   // 8-dot cells at the 25 MHz dot clock: 640x400
extern const uint8_t ShowLook[ShowLookBytes];

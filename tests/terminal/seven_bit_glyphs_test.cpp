// Code page 437 in 7 bits against the line-drawing sets terminals describe in terminfo.
#include "common/terminal_text/seven_bit_glyphs.h"

#include <gtest/gtest.h>

namespace {

using terminal::LineDrawing;
using terminal::LineDrawingFrom;

// The third argument is read in pairs, the glyph's name and then the terminal's byte for it. There
// is no pair for h or 0 here, so the light shade and the square need their fallbacks.
const LineDrawing Xterm =
    LineDrawingFrom("\x1b(0", "\x1b(B", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
// Has the pairs hh and 00, which Xterm lacks, so B0h gives h and FEh gives 0.
const LineDrawing Tmux = LineDrawingFrom(
    "\x0e", "\x0f", "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
const LineDrawing None = LineDrawingFrom("", "", "");
// A terminal whose own byte for the horizontal line differs, and one that names a byte
// above 7Fh for the vertical line.
const LineDrawing Odd = LineDrawingFrom("\x1b(0", "\x1b(B", "qRx\xb3");

TEST(SevenBitGlyphs, Table) {
  const struct {
    const char* what;
    uint8_t code;
    const LineDrawing& set;
    char byte;
    // True when the byte is meant for the line-drawing set: for B2h an a is the checkerboard, not
    // the letter.
    bool lineDrawing;
  } cases[] = {
      {"ASCII as it is", 'A', Xterm, 'A', false},
      {"light shade: the board where there is one", 0xB0, Tmux, 'h', true},
      {"light shade: else the checkerboard", 0xB0, Xterm, 'a', true},
      {"dark shade", 0xB2, Xterm, 'a', true},
      {"double corner as a single one", 0xC9, Xterm, 'l', true},
      {"box drawing without a set", 0xC4, None, '-', false},
      {"the terminal's own byte", 0xC4, Odd, 'R', true},
      {"a byte above 7Fh is never taken", 0xB3, Odd, '|', false},
      {"square: the solid block where there is one", 0xFE, Tmux, '0', true},
      {"square: else a hash", 0xFE, Xterm, '#', false},
      {"letter with an accent", 0x82, Xterm, 'e', false},
      {"the house", 0x7F, Xterm, '^', false},
      {"a block is a space", 0xDB, Tmux, ' ', false},
      {"a blank", 0xFF, Xterm, ' ', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const terminal::SevenBitGlyph g = terminal::SevenBitForm(c.code, c.set);
    EXPECT_EQ(g.byte, c.byte);
    EXPECT_EQ(g.lineDrawing, c.lineDrawing);
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int code = 0; code < 256; ++code) {
    for (const LineDrawing* set : {&Xterm, &Tmux, &None, &Odd}) {
      const char b = terminal::SevenBitForm(static_cast<uint8_t>(code), *set).byte;
      // Printable ASCII only, 20h to 7Eh. A byte above 7Fh fails whether char is signed (negative,
      // below 20h) or unsigned (above 7Eh).
      EXPECT_TRUE(b >= 0x20 && b < 0x7F) << "code " << code;
    }
  }
}

}  // namespace

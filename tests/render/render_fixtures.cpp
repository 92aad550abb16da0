#include "tests/render/render_fixtures.h"

#include <initializer_list>

namespace render_test {
namespace {

void Fill(uint8_t* glyph, int from, int to, uint8_t bits) {
  for (int y = from; y <= to; ++y) glyph[y] = bits;
}

void Draw(std::array<uint8_t, 4096>& font, int code, std::initializer_list<uint8_t> rows) {
  Fill(&font[code * 16], 0, 15, 0x00);
  int y = 0;
  for (uint8_t bits : rows) font[code * 16 + y++] = bits;
}

}  // namespace

std::array<uint8_t, 4096> PatternFont() {
  std::array<uint8_t, 4096> font{};
  for (int code = 0; code < 256; ++code) {
    uint8_t* glyph = &font[code * 16];
    glyph[0] = 0xFF;
    glyph[15] = 0xFF;
    for (int y = 1; y < 15; ++y) {
      // The code's bits, turned along the rows, between a left and a right edge.
      const int inner = ((code << (y % 8)) | (code >> (8 - y % 8))) & 0x7E;
      glyph[y] = static_cast<uint8_t>(0x81 | inner);
    }
    // Odd codes drop their right edge on rows 4-11, so the ninth-dot rule meets both a lit
    // and a dark eighth dot.
    if (code & 1) {
      for (int y = 4; y < 12; ++y) glyph[y] &= 0xFE;
    }
  }
  // The shapes the drawings are made of, as an ordinary set draws them.
  for (int code : {0x00, 0x20, 0xFF}) Fill(&font[code * 16], 0, 15, 0x00);
  for (int y = 0; y < 16; ++y) {
    font[0xB0 * 16 + y] = y % 4 == 0 ? 0x88 : y % 4 == 2 ? 0x22 : 0x00;
    font[0xB1 * 16 + y] = y % 2 ? 0x55 : 0xAA;
    font[0xB2 * 16 + y] = y % 2 ? 0x77 : 0xDD;
  }
  Fill(&font[0xDB * 16], 0, 15, 0xFF);
  Fill(&font[0xDC * 16], 0, 7, 0x00), Fill(&font[0xDC * 16], 8, 15, 0xFF);
  Fill(&font[0xDD * 16], 0, 15, 0xF0);
  Fill(&font[0xDE * 16], 0, 15, 0x0F);
  Fill(&font[0xDF * 16], 0, 7, 0xFF), Fill(&font[0xDF * 16], 8, 15, 0x00);
  Fill(&font[0xB3 * 16], 0, 15, 0x18);                              // vertical
  Fill(&font[0xC4 * 16], 0, 15, 0x00), font[0xC4 * 16 + 7] = 0xFF;  // horizontal
  for (int code : {0xDA, 0xBF, 0xC0, 0xD9, 0xC5}) Fill(&font[code * 16], 0, 15, 0x00);
  Fill(&font[0xDA * 16], 7, 15, 0x18), font[0xDA * 16 + 7] = 0x1F;  // top left corner
  Fill(&font[0xBF * 16], 7, 15, 0x18), font[0xBF * 16 + 7] = 0xF8;  // top right
  Fill(&font[0xC0 * 16], 0, 7, 0x18), font[0xC0 * 16 + 7] = 0x1F;   // bottom left
  Fill(&font[0xD9 * 16], 0, 7, 0x18), font[0xD9 * 16 + 7] = 0xF8;   // bottom right
  Fill(&font[0xC5 * 16], 0, 15, 0x18), font[0xC5 * 16 + 7] = 0xFF;  // cross
  // 'B', 'U', 'G' for the words on the screen.
  Draw(font, 'B', {0, 0, 0xFC, 0x66, 0x66, 0x66, 0x7C, 0x66, 0x66, 0x66, 0x66, 0xFC});
  Draw(font, 'U', {0, 0, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C});
  Draw(font, 'G', {0, 0, 0x3C, 0x66, 0xC2, 0xC0, 0xC0, 0xDE, 0xC6, 0xC6, 0x66, 0x3A});
  return font;
}

std::vector<uint8_t> PatternScreen() {
  std::vector<uint8_t> cells(4000);
  auto put = [&](int row, int column, int code, int attr) {
    cells[(row * 80 + column) * 2] = static_cast<uint8_t>(code);
    cells[(row * 80 + column) * 2 + 1] = static_cast<uint8_t>(attr);
  };
  for (int i = 0; i < 2000; ++i) put(i / 80, i % 80, 0x20, 0x07);
  for (int n = 0; n < 256; ++n) {
    put(n / 16, n % 16, n, 0x07);       // every code, light grey on black
    put(n / 16, 18 + n % 16, 0xB1, n);  // every attribute on a medium shade
    put(n / 16, 36 + n % 16, 0xDC, n);  // every attribute on a lower half block
  }
  // A box with a cross bar: its lines join across the ninth dots, while the letters inside
  // keep their gaps.
  for (int c = 55; c <= 77; ++c)
    put(1, c, 0xC4, 0x0F), put(5, c, 0xC4, 0x0F), put(3, c, 0xC4, 0x07);
  for (int r = 1; r <= 5; ++r) put(r, 54, 0xB3, 0x0F), put(r, 78, 0xB3, 0x0F);
  put(1, 54, 0xDA, 0x0F), put(1, 78, 0xBF, 0x0F), put(5, 54, 0xC0, 0x0F), put(5, 78, 0xD9, 0x0F);
  put(3, 54, 0xC5, 0x0F), put(3, 78, 0xC5, 0x0F);
  const char word[] = "BUG";
  for (int i = 0; i < 3; ++i) put(2, 64 + 2 * i, word[i], 0x0E), put(4, 64 + 2 * i, word[i], 0x9E);
  // Shades and blocks in a strip, and a row of blinking cells on several backgrounds.
  const int strip[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE};
  for (int c = 0; c < 64; ++c) put(18, c, strip[c / 8], 0x78 + (c % 8 < 4 ? 0x07 : 0));
  for (int c = 0; c < 64; ++c) put(20, c, 'B' + (c % 6 ? 0x80 : 0), 0x80 | (c % 8) << 4 | 0x0F);
  for (int c = 0; c < 64; ++c) put(22, c, 0xDB, c % 16);
  put(22, 70, 0x20, 0x0E);  // where the goldens put the cursor
  return cells;
}

uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

}  // namespace render_test

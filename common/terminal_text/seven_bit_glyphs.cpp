#include "common/terminal_text/seven_bit_glyphs.h"

namespace terminal {

namespace {

// The ASCII character that stands in for each code where the terminal has no line drawing.
constexpr char AsciiForms[] =
    " oov****#o#oodd*><|!PS-|^v><L-^v"   // 00-1F: the VGA's symbols for the control codes
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20-3F
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40-5F
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60-7F: 7F, the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80-9F: letters with accents, currency
    "aiounNao?--%%!<>:%#|++++++|+++++"  // A0-BF: letters, punctuation, the shades, the box drawings
    "++++-++++++++=+++++++++++++     "  // C0-DF: box drawings; DB-DF, the blocks, are spaces
    "aBGnSsutFOOd8fen=+><()/~o..vn2# ";  // E0-FF: Greek and mathematics
static_assert(sizeof AsciiForms == 257, "one character for each code");

// The VT100 line-drawing characters for a code, the better first.
struct LineForm {
  uint8_t code;
  char first, second;
};

constexpr LineForm LineForms[] = {
    {0x04, '`', 0}, {0x07, '~', 0}, {0x08, '0', 0},   {0x10, '+', 0}, {0x11, ',', 0},
    {0x18, '-', 0}, {0x19, '.', 0}, {0x1A, '+', 0},   {0x1B, ',', 0}, {0x1E, '-', 0},
    {0x1F, '.', 0}, {0x9C, '}', 0}, {0xB0, 'h', 'a'}, {0xB1, 'a', 0}, {0xB2, 'a', 0},
    {0xB3, 'x', 0}, {0xB4, 'u', 0}, {0xB5, 'u', 0},   {0xB6, 'u', 0}, {0xB7, 'k', 0},
    {0xB8, 'k', 0}, {0xB9, 'u', 0}, {0xBA, 'x', 0},   {0xBB, 'k', 0}, {0xBC, 'j', 0},
    {0xBD, 'j', 0}, {0xBE, 'j', 0}, {0xBF, 'k', 0},   {0xC0, 'm', 0}, {0xC1, 'v', 0},
    {0xC2, 'w', 0}, {0xC3, 't', 0}, {0xC4, 'q', 0},   {0xC5, 'n', 0}, {0xC6, 't', 0},
    {0xC7, 't', 0}, {0xC8, 'm', 0}, {0xC9, 'l', 0},   {0xCA, 'v', 0}, {0xCB, 'w', 0},
    {0xCC, 't', 0}, {0xCD, 'q', 0}, {0xCE, 'n', 0},   {0xCF, 'v', 0}, {0xD0, 'v', 0},
    {0xD1, 'w', 0}, {0xD2, 'w', 0}, {0xD3, 'm', 0},   {0xD4, 'm', 0}, {0xD5, 'l', 0},
    {0xD6, 'l', 0}, {0xD7, 'n', 0}, {0xD8, 'n', 0},   {0xD9, 'j', 0}, {0xDA, 'l', 0},
    {0xE3, '{', 0}, {0xF1, 'g', 0}, {0xF2, 'z', 0},   {0xF3, 'y', 0}, {0xF8, 'f', 0},
    {0xF9, '~', 0}, {0xFA, '~', 0}, {0xFE, '0', 0},
};

}  // namespace

LineDrawing LineDrawingFrom(const std::string& enter, const std::string& exit,
                            const std::string& pairs) {
  LineDrawing set;
  if (enter.empty() || exit.empty()) return set;
  set.enter = enter;
  set.exit = exit;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(pairs[i]);
    const auto own = static_cast<unsigned char>(pairs[i + 1]);
    // Only printable 7-bit bytes: anything else could be a control.
    if (vt100 < 0x80 && own >= 0x20 && own < 0x7F) set.map[vt100] = static_cast<char>(own);
  }
  return set;
}

SevenBitGlyph SevenBitForm(uint8_t code, const LineDrawing& set) {
  if (code >= 0x20 && code < 0x7F) return SevenBitGlyph{static_cast<char>(code), false};
  if (set.available()) {
    for (const LineForm& form : LineForms) {
      if (form.code != code) continue;
      for (char candidate : {form.first, form.second})
        if (candidate != 0 && set.map[static_cast<unsigned char>(candidate)] != 0)
          return SevenBitGlyph{set.map[static_cast<unsigned char>(candidate)], true};
    }
  }
  return SevenBitGlyph{AsciiForms[code], false};
}

}  // namespace terminal

// Art files the kit's tests write: drawings as .ans, .bin and .xb, fonts as .f16 and PSF2,
// credit texts, TheDraw fonts, all from cells and glyphs the test chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test {

struct Cells {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // (character, attribute) pairs, row-major
};

// ANSI escape art as an editor writes it: SGR 0, 1, 5, 30-37, 40-47 on each change of
// attribute, the rows one after the other with no line ends (the wrap at the width does it),
// and a SAUCE record giving the width when it is not 80.
void WriteAns(const std::string& path, const Cells& cells);
void WriteBin(const std::string& path, const Cells& cells);  // with SAUCE's width
void WriteXb(const std::string& path, const Cells& cells, const std::vector<uint8_t>& font);
void WritePsf2(const std::string& path, const uint8_t* font4096);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A letter of a TheDraw font: its rows of character bytes (a row may be shorter than the
// width), and for a colour font one attribute a character, row by row.
struct TdfLetter {
  char character;
  int width;
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes{};  // a colour font's only
};

// A .tdf of one font as TheDraw's editor writes it: the file's header, the font's (type 0
// outline, 1 block, 2 colour), the table of the 94 characters and the block of letters.
std::vector<uint8_t> TdfFile(const std::string& name, int type, int spacing,
                             const std::vector<TdfLetter>& letters);

}  // namespace kit_test

// TheDraw fonts (".tdf"), the scene's way of drawing big letters from typed text:
//   13h "TheDraw FONTS file" 1Ah, then fonts one after another, each:
//   55h AAh 00h FFh, name length u8, name (12 bytes), 4 bytes unused, type u8 (0 outline,
//   1 block, 2 colour), letter spacing u8 (0 to 40), block size u16, 94 offsets u16 into the
//   block for the characters 21h-7Eh (FFFFh: none), then the block.
//   A character in the block: width u8, height u8 (fonts in the wild do not keep to them: a
//   letter is as large as its rows draw it), then its rows left to right, 0Dh ending a row and
//   00h the character; a colour font's every character byte is followed by its
//   attribute. An outline font's bytes are the letters 'A' to 'R' naming the pieces of a
//   line, '@' the space inside it.
// The first font of a file is the one read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace artfiles {

enum class TdfType : uint8_t { Outline = 0, Block = 1, Colour = 2 };

struct TdfGlyph {
  int width = 0, height = 0;  // as its rows draw it (the two bytes before them are not used)
  // width * height (character, attribute) pairs, row-major; a block or outline font's
  // attributes are 0 (it has none). A cell a row leaves out is 00h, which no letter can
  // hold (it ends one): nothing drawn there. An outline font's letters are its own codes,
  // for TdfOutlineCharacter.
  std::vector<uint8_t> cells;
};

constexpr int TdfFirstCharacter = 0x21, TdfCharacters = 94;

struct TdfFont {
  std::string name;
  TdfType type = TdfType::Block;
  int spacing = 0;  // blank columns between two letters
  std::array<std::optional<TdfGlyph>, TdfCharacters> glyphs;

  const TdfGlyph* Glyph(uint8_t character) const {
    if (character < TdfFirstCharacter || character >= TdfFirstCharacter + TdfCharacters)
      return nullptr;
    const auto& glyph = glyphs[character - TdfFirstCharacter];
    return glyph ? &*glyph : nullptr;
  }
};

// The code page 437 character an outline font's code draws: its line pieces, a space for '@'
// and anything else.
uint8_t TdfOutlineCharacter(uint8_t code);

// Throws files::FileError naming `file` for anything that is not a whole, well-formed font: the
// header, the font's type, spacing and name, the table's offsets inside the block, each
// character inside the block and drawing a cell at least.
TdfFont ParseTdf(std::span<const uint8_t> bytes, const std::string& file);
TdfFont ReadTdf(const std::filesystem::path& path);

// The largest font file read: TheDraw's own files of 34 fonts are under 200 KiB.
constexpr size_t MostTdfFileBytes = 1 << 20;

}  // namespace artfiles

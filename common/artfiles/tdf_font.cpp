/*
 * Reads the first font of a TheDraw file into glyphs sized by what they draw. ReadTdf loads the
 * file and hands its bytes to ParseTdf, which checks the header and the block's size before it
 * follows the table of offsets, with ParseGlyph decoding each letter present. Each fault found
 * throws, so a caller never gets half a font. Outline letters are kept as their codes, and
 * TdfOutlineCharacter turns a code into the character to draw.
 */
#include "common/artfiles/tdf_font.h"

#include <algorithm>
#include <cstring>

#include "common/artfiles/little_endian.h"
#include "common/artfiles/plural.h"
#include "common/files/file_bytes.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

constexpr char Magic[] = "\x13TheDraw FONTS file\x1A";
// sizeof counts the string's closing zero, which is not in the file.
constexpr size_t MagicBytes = sizeof Magic - 1;  // 20
constexpr uint8_t FontStart[] = {0x55, 0xAA, 0x00, 0xFF};
// Offsets count from the font's 55h, after the magic. NameAt is the length byte, so the text
// starts at 5.
constexpr size_t NameAt = 4, NameBytes = 12, TypeAt = 21, SpacingAt = 22, BlockSizeAt = 23,
                 TableAt = 25, FontHeaderBytes = TableAt + TdfCharacters * 2;  // 213
constexpr uint16_t NoCharacter = 0xFFFF;
constexpr int MostSpacing = 40;
constexpr uint8_t RowEnd = 0x0D, CharacterEnd = 0x00;

std::string Shown(int character) {
  return "'" + std::string(1, static_cast<char>(character)) + "'";
}

// Goes over the letter twice: first to find its end and measure it, then to fill a grid of that
// size. `at` is the offset of the two size bytes, which are skipped.
TdfGlyph ParseGlyph(std::span<const uint8_t> block, size_t at, TdfType type, int character,
                    const std::string& file) {
  const std::string which = "its character " + Shown(character);
  if (at + 2 > block.size())
    throw files::FileError(file, which + " starts past the end of the font's block");
  // The letter's size is what its rows draw: the width and height its two bytes declare are
  // not to be trusted (fonts in the wild declare far more than they draw, or less).
  const bool coloured = type == TdfType::Colour;
  const size_t first = at + 2;
  size_t end = first, row = 0, column = 0;
  TdfGlyph glyph;
  for (;; ++end) {
    if (end >= block.size())
      throw files::FileError(file, which + " runs past the end of the font's block");
    const uint8_t code = block[end];
    if (code == CharacterEnd) break;
    if (code == RowEnd) {
      ++row;
      column = 0;
      continue;
    }
    // The attribute is stepped over without a look at its value, so an attribute of 00h or 0Dh
    // ends neither the letter nor a row.
    if (coloured && ++end >= block.size())
      throw files::FileError(file, which + " runs past the end of the font's block");
    // Only cells enlarge the glyph. For a block font's "AB" 0Dh 0Dh "C" 0Dh 00h the width is 2 and
    // the height 3: the empty row in the middle counts, the one after the last 0Dh does not.
    glyph.width = std::max(glyph.width, static_cast<int>(++column));
    glyph.height = static_cast<int>(row) + 1;
  }
  if (glyph.width == 0) throw files::FileError(file, which + " draws no cell");
  // Zeroed, so cells that short rows leave out read as 00h.
  glyph.cells.assign(static_cast<size_t>(glyph.width) * glyph.height * 2, 0);
  row = column = 0;
  // Needs no bounds checks: the first pass proved that the bytes up to `end`, attributes included,
  // lie in the block. Both passes must step through them alike.
  for (size_t i = first; i < end; ++i) {
    if (block[i] == RowEnd) {
      ++row;
      column = 0;
      continue;
    }
    if (row >= static_cast<size_t>(glyph.height)) break;  // rows without a cell, at the end
    // In that example "C" is at row 2, column 0, so its pair starts at byte (2 * 2 + 0) * 2 = 8.
    uint8_t* cell = glyph.cells.data() + (row * glyph.width + column++) * 2;
    cell[0] = block[i];
    if (coloured) cell[1] = block[++i];
  }
  return glyph;
}

}  // namespace

uint8_t TdfOutlineCharacter(uint8_t code) {
  // The pieces of a single line and of a double one, corners, joins and crossings, in the
  // order of the letters.
  static constexpr uint8_t Pieces[] = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2,
                                       0xC1, 0xC5, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xCE};
  // The range follows the table's size: 18 pieces make 'R' the last letter, and 'C' gives DAh.
  if (code >= 'A' && code < 'A' + sizeof Pieces) return Pieces[code - 'A'];
  return ' ';
}

TdfFont ParseTdf(std::span<const uint8_t> bytes, const std::string& file) {
  if (bytes.size() < MagicBytes || std::memcmp(bytes.data(), Magic, MagicBytes) != 0)
    throw files::FileError(file,
                           "not a TheDraw font: it does not start with 13h \"TheDraw FONTS "
                           "file\" 1Ah");
  const std::span<const uint8_t> font = bytes.subspan(MagicBytes);
  if (font.size() < FontHeaderBytes)
    throw files::FileError(
        file, "the font's header is cut short: " + Count(font.size(), "byte", "bytes") + " of " +
                  std::to_string(FontHeaderBytes));
  if (std::memcmp(font.data(), FontStart, sizeof FontStart) != 0)
    throw files::FileError(file, "its font does not start with 55h AAh 00h FFh");
  const uint8_t nameLength = font[NameAt];
  if (nameLength > NameBytes)
    throw files::FileError(file, "the font's name is " + Count(nameLength, "byte", "bytes") +
                                     " long; it has room for 12");
  TdfFont result;
  result.name.assign(reinterpret_cast<const char*>(font.data() + NameAt + 1), nameLength);
  const uint8_t type = font[TypeAt];
  // Tested before the cast, so the enum only ever holds one of its three named values.
  if (type > 2)
    throw files::FileError(file, "font type " + std::to_string(type) +
                                     " is none of outline (0), block (1) or colour (2)");
  result.type = static_cast<TdfType>(type);
  result.spacing = font[SpacingAt];
  if (result.spacing > MostSpacing)
    throw files::FileError(
        file, "its letter spacing is " + std::to_string(result.spacing) + "; TheDraw's is 0 to 40");
  const size_t blockSize = ReadU16(font, BlockSizeAt);
  const std::span<const uint8_t> rest = font.subspan(FontHeaderBytes);
  if (blockSize > rest.size())
    throw files::FileError(file, "its characters' block is " + Count(blockSize, "byte", "bytes") +
                                     "; the file holds " + std::to_string(rest.size()) +
                                     " after the table");
  // Glyphs are confined to this block; bytes after it, such as further fonts, are not looked at.
  const std::span<const uint8_t> block = rest.first(blockSize);
  bool any = false;
  for (int i = 0; i < TdfCharacters; ++i) {
    // 'A' (41h) is entry 41h - 21h = 32, read at 25 + 32 * 2 = 89.
    const uint16_t offset = ReadU16(font, TableAt + static_cast<size_t>(i) * 2);
    // The slot stays empty, and Glyph returns null for that character.
    if (offset == NoCharacter) continue;
    const int character = TdfFirstCharacter + i;
    if (offset >= blockSize)
      throw files::FileError(file, "the table puts its character " + Shown(character) + " at " +
                                       std::to_string(offset) + ", past its block of " +
                                       Count(blockSize, "byte", "bytes"));
    result.glyphs[i] = ParseGlyph(block, offset, result.type, character, file);
    any = true;
  }
  // A returned font therefore holds at least one glyph.
  if (!any) throw files::FileError(file, "its font has no characters");
  return result;
}

TdfFont ReadTdf(const std::filesystem::path& path) {
  return ParseTdf(files::ReadFileBytes(path, MostTdfFileBytes, "a TheDraw font"),
                  files::NameOf(path));
}

}  // namespace artfiles

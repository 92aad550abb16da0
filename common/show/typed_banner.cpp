/*
 * Draws a text in a font's letters in two passes. The first cuts the UTF-8 text into characters
 * and lists letters and blank gaps, which fixes the banner's size; the second copies the letters'
 * cells into a blank grid of that size, lower letters on the top rows. Characters the font lacks
 * take no room and are gathered for the caller to report.
 */
#include "common/show/typed_banner.h"

#include <algorithm>

#include "common/show/banner_layout.h"

namespace show {
namespace {

constexpr uint8_t DefaultColour = 0x0F;

// A small letter the font lacks falls back to its capital, 'a' to 'A', but not the other way
// round.
const artfiles::TdfGlyph* GlyphFor(const artfiles::TdfFont& font, uint8_t character) {
  const artfiles::TdfGlyph* glyph = font.Glyph(character);
  if (glyph == nullptr && character >= 'a' && character <= 'z')
    glyph = font.Glyph(static_cast<uint8_t>(character - 'a' + 'A'));
  return glyph;
}

// The bytes of the UTF-8 character starting at `at` (a stray byte alone).
size_t CharacterBytes(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  // The lead byte's length is cut at the text's end and at the first byte that continues nothing:
  // C3 A9 gives 2, C3 41 gives 1 and leaves the 41 to be read as 'A'.
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  length = std::min(length, text.size() - at);
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return i;
  return length;
}

}  // namespace

TypedBanner DrawTypedBanner(const artfiles::TdfFont& font, std::string_view text,
                            std::optional<uint8_t> colour) {
  // What goes across, left to right: a letter, or a gap of blank columns.
  struct Piece {
    const artfiles::TdfGlyph* glyph;
    int gap;
  };
  std::vector<Piece> pieces;
  std::vector<std::string> missing;
  int widest = 1;
  for (const auto& glyph : font.glyphs)
    if (glyph) widest = std::max<int>(widest, glyph->width);
  // Half the widest letter, rounded up: 7 columns give 4.
  const int spaceWidth = (widest + 1) / 2;
  TypedBanner banner;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharacterBytes(text, at);
    const std::string character(text.substr(at, length));
    at += length;
    if (character == " ") {
      pieces.push_back({nullptr, spaceWidth});
      continue;
    }
    const artfiles::TdfGlyph* glyph =
        length == 1 ? GlyphFor(font, static_cast<uint8_t>(character[0])) : nullptr;
    if (glyph == nullptr) {
      if (std::find(missing.begin(), missing.end(), character) == missing.end())
        missing.push_back(character);
      continue;
    }
    // Spacing goes only between neighbouring letters, not beside a space; a missing character adds
    // no piece, so the letters around it count as neighbours.
    if (!pieces.empty() && pieces.back().glyph != nullptr)
      pieces.push_back({nullptr, font.spacing});
    pieces.push_back({glyph, 0});
    banner.height = std::max<int>(banner.height, glyph->height);
  }
  for (const std::string& character : missing)
    banner.missing += (banner.missing.empty() ? "'" : ", '") + character + "'";
  for (const Piece& piece : pieces) banner.width += piece.glyph ? piece.glyph->width : piece.gap;
  // With only spaces or missing characters `cells` stays empty, and ReadTypedBanner refuses the
  // zero height.
  if (banner.height == 0) return banner;
  banner.cells.resize(static_cast<size_t>(banner.width) * banner.height * 2);
  for (size_t i = 0; i < banner.cells.size(); i += 2) {
    banner.cells[i] = BlankCharacter;
    banner.cells[i + 1] = BlankAttribute;
  }
  const uint8_t attribute = colour.value_or(DefaultColour);
  int left = 0;
  for (const Piece& piece : pieces) {
    if (piece.glyph == nullptr) {
      left += piece.gap;
      continue;
    }
    const artfiles::TdfGlyph& glyph = *piece.glyph;
    for (int row = 0; row < glyph.height; ++row) {
      for (int column = 0; column < glyph.width; ++column) {
        // Two bytes a cell, row by row: in a letter 5 wide, row 1, column 2 is at (5 + 2) * 2 =
        // 14.
        const uint8_t* from = glyph.cells.data() + (row * glyph.width + column) * 2;
        uint8_t* to = banner.cells.data() + (row * banner.width + left + column) * 2;
        if (from[0] == 0) continue;  // left out of its row: the blank stays
        switch (font.type) {
          case artfiles::TdfType::Colour:
            to[0] = from[0];
            to[1] = from[1];
            break;
          case artfiles::TdfType::Block:
            to[0] = from[0];
            to[1] = attribute;
            break;
          case artfiles::TdfType::Outline:
            to[0] = artfiles::TdfOutlineCharacter(from[0]);
            to[1] = attribute;
            break;
        }
      }
    }
    left += glyph.width;
  }
  return banner;
}

}  // namespace show

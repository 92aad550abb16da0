// A banner typed as text and drawn in a TheDraw font, as an artist would draw it with the
// font in an editor: the letters side by side, the font's spacing between them, top-aligned
// rows as tall as the tallest letter. A lower-case letter the font lacks is drawn as its
// capital; a space is a gap half as wide as the font's widest letter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/artfiles/tdf_font.h"

namespace show {

struct TypedBanner {
  std::vector<uint8_t> cells;  // width * height (character, attribute) pairs, row-major
  int width = 0, height = 0;
  // The characters of the text the font has no letter for, each once, in the order typed
  // ("'x', 'é'"), for the one line that names them; they are left out.
  std::string missing;
};

// `colour` is the attribute of a block or outline font's letters (default white on black); a
// colour font's letters keep their own. Cells outside the letters, and those a letter's row
// leaves out, are the band's blank.
TypedBanner DrawTypedBanner(const artfiles::TdfFont& font, std::string_view text,
                            std::optional<uint8_t> colour);

// The font Glowbug draws its typed banners in when none is named: a block font three rows
// high (tools/art/draw_banner_font.py draws it), as its .tdf file's bytes.
std::vector<uint8_t> ShippedBannerFontBytes();
constexpr const char* ShippedBannerFontName = "the built-in banner font";

}  // namespace show

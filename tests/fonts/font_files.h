// The two character sets as files in the source tree, and what the tests measure on them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace font_files {

// 256 glyphs of 16 rows, one byte per row, the high bit the leftmost pixel.
using Font = std::vector<uint8_t>;

// A file under assets/fonts/, whole; fails the current test if it cannot be read.
std::vector<uint8_t> ReadAsset(const std::string& name);

// The text form of a set (header "XX name", then 16 rows of '.' and '#' per glyph, codes
// 00 to FF in order; ';' starts a comment line). Empty, with `error` set, if malformed.
Font ParseFontText(const std::string& text, std::string* error);

bool Lit(const Font& font, int code, int row, int col);
int LitCount(const Font& font, int code);
// The first and last row with a lit pixel; -1 for a blank glyph.
int FirstRow(const Font& font, int code);
int LastRow(const Font& font, int code);

// The lit columns of one row, and the lit rows of one column.
std::set<int> LitColumns(const Font& font, int code, int row);
std::set<int> LitRows(const Font& font, int code, int col);

// Whether the lit pixels form one piece, neighbours counted across edges only.
bool Connected(const Font& font, int code);

// How many horizontal runs of lit pixels are one and two pixels long, over the given codes.
struct RunCounts {
  int one = 0;
  int two = 0;
};
RunCounts ShortRuns(const Font& font, const std::string& characters);

}  // namespace font_files

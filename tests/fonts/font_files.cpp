/*
 * Loads glyph sets, from packed bytes or from drawn text, and measures their pixels for the tests.
 * Both forms are handled as one flat vector with sixteen bytes a glyph, so a row's byte sits at 16
 * * code + row. The measuring functions index that vector unchecked and keep no state, so callers
 * confirm the 4096-byte size first and stay within 256 codes, 16 rows and 8 columns.
 */
#include "tests/fonts/font_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace font_files {

std::vector<uint8_t> ReadAsset(const std::string& name) {
  const std::string path = std::string(GLOWBUG_SOURCE_DIR) + "/assets/fonts/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Font ParseFontText(const std::string& text, std::string* error) {
  Font font;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  int rowsLeft = 0;
  int expected = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return Font{};
  };
  while (std::getline(in, line)) {
    ++number;
    // Inside a glyph this test comes first, so an empty or ';' line there is refused as a bad row,
    // not skipped.
    if (rowsLeft > 0) {
      if (line.size() != 8 || line.find_first_not_of(".#") != std::string::npos) {
        return fail("a glyph row is 8 of '.' and '#'");
      }
      uint8_t bits = 0;
      // Each shift moves earlier pixels up, leaving the first character in the high bit:
      // "#......#" becomes 0x81.
      for (char pixel : line) bits = static_cast<uint8_t>(bits << 1 | (pixel == '#'));
      font.push_back(bits);
      --rowsLeft;
    } else if (line.empty() || line[0] == ';') {
      continue;
    } else {
      if (line.size() < 4 || line[2] != ' ') return fail("a glyph starts with 'XX name'");
      const int code = std::stoi(line.substr(0, 2), nullptr, 16);
      // Repeated and skipped codes both fail here. So does a 257th header, since two hex digits
      // stop at FF and expected is then 256.
      if (code != expected) return fail("glyph " + line.substr(0, 2) + " out of order");
      ++expected;
      rowsLeft = 16;
    }
  }
  // The rowsLeft half catches text that ends inside glyph FF, when expected has already reached
  // 256.
  if (rowsLeft > 0 || expected != 256) return fail("256 glyphs of 16 rows needed");
  return font;
}

bool Lit(const Font& font, int code, int row, int col) {
  return font[16 * code + row] & (0x80 >> col);
}

int LitCount(const Font& font, int code) {
  int count = 0;
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 8; ++col) count += Lit(font, code, row, col);
  return count;
}

int FirstRow(const Font& font, int code) {
  for (int row = 0; row < 16; ++row)
    if (font[16 * code + row]) return row;
  return -1;
}

int LastRow(const Font& font, int code) {
  for (int row = 15; row >= 0; --row)
    if (font[16 * code + row]) return row;
  return -1;
}

std::set<int> LitColumns(const Font& font, int code, int row) {
  std::set<int> cols;
  for (int col = 0; col < 8; ++col)
    if (Lit(font, code, row, col)) cols.insert(col);
  return cols;
}

std::set<int> LitRows(const Font& font, int code, int col) {
  std::set<int> rows;
  for (int row = 0; row < 16; ++row)
    if (Lit(font, code, row, col)) rows.insert(row);
  return rows;
}

bool Connected(const Font& font, int code) {
  bool seen[16][8] = {};
  int start = -1;
  for (int i = 0; i < 128 && start < 0; ++i)
    if (Lit(font, code, i / 8, i % 8)) start = i;
  if (start < 0) return false;
  std::vector<int> todo = {start};
  // Pixels are marked when queued, not when popped, so one with several lit neighbours is counted
  // once and reached stays comparable with LitCount.
  seen[start / 8][start % 8] = true;
  int reached = 0;
  while (!todo.empty()) {
    const int row = todo.back() / 8, col = todo.back() % 8;
    todo.pop_back();
    ++reached;
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : steps) {
      const int r = row + step[0], c = col + step[1];
      if (r < 0 || r > 15 || c < 0 || c > 7 || seen[r][c] || !Lit(font, code, r, c)) continue;
      seen[r][c] = true;
      todo.push_back(8 * r + c);
    }
  }
  return reached == LitCount(font, code);
}

RunCounts ShortRuns(const Font& font, const std::string& characters) {
  RunCounts counts;
  for (unsigned char code : characters) {
    for (int row = 0; row < 16; ++row) {
      int run = 0;
      // Column 8 counts as unlit and closes a run that touches the right edge: 0xC1 gives one run
      // of two and one of one. Longer runs add to neither count.
      for (int col = 0; col <= 8; ++col) {
        if (col < 8 && Lit(font, code, row, col)) {
          ++run;
          continue;
        }
        counts.one += run == 1;
        counts.two += run == 2;
        run = 0;
      }
    }
  }
  return counts;
}

}  // namespace font_files

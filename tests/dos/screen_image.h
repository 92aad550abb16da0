// Screenshots of DOSBox's 720x400 text mode compared by palette index, cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dosbox {

constexpr int ScreenWidth = 720, ScreenHeight = 400;  // 80x25 cells of 9x16 dots

// One palette index (0-15) a pixel, row by row.
struct IndexImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// A PNG turned into the nearest colour of the default 16-colour palette (DOSBox's vgaonly
// screenshots are near it, not on it); empty when the file cannot be read.
IndexImage ReadScreenshot(const std::filesystem::path& png, std::string& error);

// How a text page looks on a VGA in mode 3 with the given 8x16 character set: 9-dot cells
// (the ninth column repeating the eighth for C0h-DFh), blink on (bit 7 blinks, 8 backgrounds).
struct TextScreen {
  const uint8_t* cells;  // 4000 bytes: character, attribute
  const uint8_t* font;   // 256 glyphs of 16 bytes
  int cursorRow, cursorColumn;
  int cursorStart, cursorEnd;  // scan lines as the CRTC has them
  bool cursorShows;
};

// The cells whose pixels differ from the screen's, row * 80 + column in order, under the
// phases of the text's and the cursor's blink that fit the screenshot best.
std::vector<int> CellsThatDiffer(const IndexImage& shot, const TextScreen& screen);

}  // namespace dosbox

#include "tests/dos/screen_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace dosbox {

namespace {

// The default palette in 8 bits a component: 6-bit 00/15/2A/3F as (v << 2) | (v >> 4).
constexpr uint8_t Palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

uint8_t NearestIndex(const uint8_t* rgb) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = rgb[c] - Palette[i][c];
      distance += d * d;
    }
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

// The pixel of a cell at dot (x, y): its foreground or its background index.
uint8_t CellPixel(const TextScreen& s, int row, int column, int x, int y, bool blinkOn,
                  bool cursorOn) {
  const uint8_t code = s.cells[(row * 80 + column) * 2];
  const uint8_t attribute = s.cells[(row * 80 + column) * 2 + 1];
  const uint8_t foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
  const uint8_t glyphRow = s.font[code * 16 + y];
  bool set = x < 8 ? ((glyphRow >> (7 - x)) & 1) != 0
                   : (code >= 0xC0 && code <= 0xDF && (glyphRow & 1) != 0);
  if ((attribute & 0x80) != 0 && !blinkOn) set = false;
  if (cursorOn && row == s.cursorRow && column == s.cursorColumn && x < 8 && y >= s.cursorStart &&
      y <= s.cursorEnd)
    set = true;
  return set ? foreground : background;
}

bool CellMatches(const IndexImage& shot, const TextScreen& s, int row, int column, bool blinkOn,
                 bool cursorOn) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x)
      if (shot.At(column * 9 + x, row * 16 + y) !=
          CellPixel(s, row, column, x, y, blinkOn, cursorOn))
        return false;
  return true;
}

}  // namespace

IndexImage ReadScreenshot(const std::filesystem::path& path, std::string& error) {
  IndexImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    error = path.string() + ": " + png.message;
    return image;
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    error = path.string() + ": " + png.message;
    png_image_free(&png);
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = NearestIndex(&rgb[i * 3]);
  return image;
}

std::vector<int> CellsThatDiffer(const IndexImage& shot, const TextScreen& s) {
  std::vector<int> best;
  for (int cell = 0; cell < 2000; ++cell) best.push_back(cell);
  if (shot.width != ScreenWidth || shot.height != ScreenHeight) return best;
  // A screenshot catches one phase of the text's blink and one of the cursor's: the phases
  // that explain the most cells are the ones it caught.
  for (int phase = 0; phase < 4; ++phase) {
    const bool blinkOn = (phase & 1) != 0, cursorOn = s.cursorShows && (phase & 2) != 0;
    std::vector<int> differ;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        if (!CellMatches(shot, s, row, column, blinkOn, cursorOn))
          differ.push_back(row * 80 + column);
    if (differ.size() < best.size()) best = differ;
  }
  return best;
}

}  // namespace dosbox

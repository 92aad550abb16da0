/*
 * Encodes palette pictures as sixel data and keeps one such image on the terminal. Show stores the
 * layout and palette that Update and Remove rely on, so both do nothing until it has run. Bytes
 * are only appended to the caller's string.
 */
#include "hosts/terminal/sixel_output.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// A repeat takes at least three bytes, so it is shorter only from four sixels on.
void AppendRun(char sixel, int length, std::string& out) {
  if (length >= 4) {
    out += '!';
    out += std::to_string(length);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(length), sixel);
  }
}

}  // namespace

// Tries each percentage and keeps the nearest, the lower one on a tie: 170 gives 67, which maps
// back to 171, while 66 gives 168.
int SixelPercent(uint8_t value) {
  int best = 0, bestError = 256;
  for (int p = 0; p <= 100; ++p) {
    const int error = std::abs((p * 255 + 50) / 100 - value);
    if (error < bestError) {
      best = p;
      bestError = error;
    }
  }
  return best;
}

// `top` and `bottom` count scaled screen lines, `bottom` excluded, while `picture` is unscaled and
// must be the whole picture. The image lands at the cursor, which the caller places first.
void EncodeSixel(const uint8_t* picture, int scale, int top, int bottom,
                 const render::Palette& palette, std::string& out) {
  const int width = PictureWidth * scale;
  unsigned used = 0;
  for (int y = top / scale; y <= (bottom - 1) / scale; ++y) {
    const uint8_t* line = picture + static_cast<ptrdiff_t>(y) * PictureWidth;
    for (int x = 0; x < PictureWidth; ++x) used |= 1u << (line[x] & 0x0F);
  }
  // Aspect 1:1, unset dots left as they are; then the size, then the registers.
  out += "\x1bP9;1q\"1;1;" + std::to_string(width) + ";" + std::to_string(bottom - top);
  for (int c = 0; c < 16; ++c) {
    if ((used & (1u << c)) == 0) continue;
    out += '#' + std::to_string(c) + ";2;" + std::to_string(SixelPercent(palette[c].r)) + ";" +
           std::to_string(SixelPercent(palette[c].g)) + ";" +
           std::to_string(SixelPercent(palette[c].b));
  }
  // One sixel row: six screen lines, a bit each, for every colour and picture column.
  static thread_local std::array<std::array<uint8_t, PictureWidth>, 16> bits;
  // Bands count from `top`, and the last may be short: 400 lines make 66 full bands and one of 4,
  // whose missing lines stay unset.
  for (int band = top; band < bottom; band += 6) {
    unsigned present = 0;
    for (int q = band; q < band + 6 && q < bottom; ++q) {
      const uint8_t* line = picture + static_cast<ptrdiff_t>(q / scale) * PictureWidth;
      const uint8_t bit = static_cast<uint8_t>(1u << (q - band));
      for (int x = 0; x < PictureWidth; ++x) {
        const int c = line[x] & 0x0F;
        // `bits` still holds an earlier band or call, so a colour's row is cleared when first met
        // in this band.
        if ((present & (1u << c)) == 0) {
          present |= 1u << c;
          bits[c].fill(0);
        }
        bits[c][x] |= bit;
      }
    }
    if (band != top) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if ((present & (1u << c)) == 0) continue;
      const std::array<uint8_t, PictureWidth>& row = bits[c];
      int end = PictureWidth;
      while (end > 0 && row[end - 1] == 0) --end;
      // Returns to the left edge of the same band, so the next colour is laid over the previous
      // ones.
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(c);
      for (int x = 0; x < end;) {
        int run = x + 1;
        while (run < end && row[run] == row[x]) ++run;
        // Six bits map to the characters from 63 up: the top line alone gives 64, all six 126.
        // Runs are counted in picture columns, hence the scale.
        AppendRun(static_cast<char>(63 + row[x]), (run - x) * scale, out);
        x = run;
      }
    }
  }
  out += "\x1b\\";
}

void SixelOutput::Show(const PictureLayout& layout, const uint8_t* picture,
                       const render::Palette& palette, std::string& out) {
  // Must precede the new layout, as Remove erases the cells of the old one.
  if (showing_) Remove(out);
  layout_ = layout;
  palette_ = palette;
  // Sixel scrolling on: the image starts at the cursor.
  out += "\x1b[?80l";
  MoveTo(layout.row, layout.column, out);
  EncodeSixel(picture, layout.scale, 0, PictureHeight * layout.scale, palette_, out);
  showing_ = true;
}

void SixelOutput::Update(const uint8_t* picture, int first, int count, std::string& out) {
  if (!showing_ || count <= 0) return;
  const int cellRow = first * layout_.scale / layout_.cellHeight;
  MoveTo(layout_.row + cellRow, layout_.column, out);
  EncodeSixel(picture, layout_.scale, cellRow * layout_.cellHeight, (first + count) * layout_.scale,
              palette_, out);
}

void SixelOutput::Remove(std::string& out) {
  if (!showing_) return;
  out += "\x1b[0m";
  for (int r = 0; r < layout_.rows; ++r) {
    MoveTo(layout_.row + r, layout_.column, out);
    out += "\x1b[" + std::to_string(layout_.columns) + "X";
  }
  showing_ = false;
}

}  // namespace terminal

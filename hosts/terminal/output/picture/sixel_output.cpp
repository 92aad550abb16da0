#include "hosts/terminal/output/picture/sixel_output.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void AppendNumber(int value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendRun(char sixel, int length, std::string& out) {
  if (length >= 4) {
    out += '!';
    AppendNumber(length, out);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(length), sixel);
  }
}

}  // namespace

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

void EncodeSixel(const uint8_t* picture, int scale, int top, int bottom,
                 const render::Palette& palette, std::string& out) {
  const int width = Mode3PictureWidth * scale;
  bool seen[16];
  ColoursUsed(picture + static_cast<ptrdiff_t>(top / scale) * Mode3PictureWidth, Mode3PictureWidth,
              (bottom - 1) / scale - top / scale + 1, Mode3PictureWidth, seen);
  // Aspect 1:1, unset dots left as they are; then the size, then the registers.
  out += "\x1bP9;1q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(bottom - top, out);
  for (int c = 0; c < 16; ++c) {
    if (!seen[c]) continue;
    out += '#';
    AppendNumber(c, out);
    out += ";2;";
    AppendNumber(SixelPercent(palette[c].r), out);
    out += ';';
    AppendNumber(SixelPercent(palette[c].g), out);
    out += ';';
    AppendNumber(SixelPercent(palette[c].b), out);
  }
  // Past the strip's last line a sixel row takes lines of no colour at all.
  static const std::array<uint8_t, Mode3PictureWidth> None = [] {
    std::array<uint8_t, Mode3PictureWidth> a;
    a.fill(0xFF);
    return a;
  }();
  std::array<uint8_t, Mode3PictureWidth> row;
  for (int band = top; band < bottom; band += 6) {
    // One sixel row: six screen lines, a bit each, for every colour and picture column.
    const uint8_t* lines[6];
    for (int k = 0; k < 6; ++k)
      lines[k] = band + k < bottom
                     ? picture + static_cast<ptrdiff_t>((band + k) / scale) * Mode3PictureWidth
                     : None.data();
    if (band != top) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!seen[c]) continue;
      unsigned any = 0;
      for (int x = 0; x < Mode3PictureWidth; ++x) {
        const uint8_t v = static_cast<uint8_t>((lines[0][x] == c) | (lines[1][x] == c) << 1 |
                                               (lines[2][x] == c) << 2 | (lines[3][x] == c) << 3 |
                                               (lines[4][x] == c) << 4 | (lines[5][x] == c) << 5);
        row[x] = v;
        any |= v;
      }
      if (any == 0) continue;
      int end = Mode3PictureWidth;
      while (end > 0 && row[end - 1] == 0) --end;
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(c, out);
      for (int x = 0; x < end;) {
        int run = x + 1;
        while (run < end && row[run] == row[x]) ++run;
        AppendRun(static_cast<char>(63 + row[x]), (run - x) * scale, out);
        x = run;
      }
    }
  }
  out += "\x1b\\";
}

void SixelOutput::Show(const PictureLayout& layout, const uint8_t* picture,
                       const render::Palette& palette, std::string& out) {
  if (showing_) Remove(out);
  layout_ = layout;
  palette_ = palette;
  // Sixel scrolling on: the image starts at the cursor.
  out += "\x1b[?80l";
  MoveTo(layout.row, layout.column, out);
  EncodeSixel(picture, layout.scale, 0, Mode3PictureHeight * layout.scale, palette_, out);
  Park(out);
  showing_ = true;
}

void SixelOutput::Park(std::string& out) const {
  MoveTo(layout_.row, layout_.column, out);
}

void SixelOutput::Update(const uint8_t* picture, int first, int count, std::string& out) {
  if (!showing_ || count <= 0) return;
  const int cellRow = first * layout_.scale / layout_.cellHeight;
  MoveTo(layout_.row + cellRow, layout_.column, out);
  EncodeSixel(picture, layout_.scale, cellRow * layout_.cellHeight, (first + count) * layout_.scale,
              palette_, out);
  Park(out);
}

void SixelOutput::Remove(std::string& out) {
  if (!showing_) return;
  AppendRemovalBytes(layout_, out);
  showing_ = false;
}

void SixelOutput::AppendRemovalBytes(const PictureLayout& layout, std::string& out) const {
  out += "\x1b[0m";
  for (int r = 0; r < layout.rows; ++r) {
    MoveTo(layout.row + r, layout.column, out);
    out += "\x1b[" + std::to_string(layout.columns) + "X";
  }
}

}  // namespace terminal

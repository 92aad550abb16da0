#include "hosts/terminal/output/picture/sixel_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// A run of `length` screen columns of one sixel at `to`; returns the end.
char* PutRun(char sixel, int length, char* to) {
  if (length >= 4) {
    *to++ = '!';
    to = std::to_chars(to, to + 11, length).ptr;
    *to++ = sixel;
  } else {
    while (length-- > 0) *to++ = sixel;
  }
  return to;
}

// Sixteen dots at a time in the compilers' own vector type, which every target lowers to its
// vector registers (SSE2, NEON): a sixel row is six lines, compared colour by colour.
using Dots = uint8_t __attribute__((vector_size(16), aligned(1), may_alias));
constexpr int Lanes = 16;
using SixLines = std::array<const uint8_t*, 6>;

Dots Load(const uint8_t* at) {
  return *reinterpret_cast<const Dots*>(at);
}

// All bits set in a lane where two are equal.
using Mask = int8_t __attribute__((vector_size(16)));

bool Any(Mask m) {
  uint64_t half[2];
  std::memcpy(half, &m, sizeof half);
  return (half[0] | half[1]) != 0;
}

// The colours with a dot among the six lines, a bit each. A band has few: each group of
// dots is held against the colours found so far, and only a dot of none of them is looked at
// alone. Lines past the strip's end (0xFF) hold no colour.
uint16_t ColoursOf(const SixLines& lines, int width) {
  uint16_t colours = 0;
  uint8_t found[17] = {0xFF};
  Dots known[17] = {Dots{} + uint8_t{0xFF}};
  int count = 1;
  auto add = [&](uint8_t colour) {
    found[count] = colour;
    known[count++] = Dots{} + colour;
    colours = static_cast<uint16_t>(colours | 1 << (colour & 0x0F));
  };
  int x = 0;
  for (; x + Lanes <= width; x += Lanes) {
    Dots above = known[0];
    for (const uint8_t* line : lines) {
      // Dots as the line above's (a glyph's upright strokes, blank rows) hold no new colour.
      const Dots dots = Load(line + x);
      if (!Any(dots != above)) continue;
      above = dots;
      while (count < 17) {
        Mask unknown = dots != known[0];
        for (int i = 1; i < count; ++i) unknown &= dots != known[i];
        if (!Any(unknown)) break;
        int k = 0;
        while (unknown[k] == 0) ++k;
        add(dots[k]);
      }
    }
  }
  for (; x < width; ++x)
    for (const uint8_t* line : lines)
      if (count < 17 && std::find(found, found + count, line[x]) == found + count) add(line[x]);
  return colours;
}

// Each column's sixel (bit k for line k) of one colour; returns the columns up to the last
// that has a dot.
int SixelsOf(const SixLines& lines, int width, uint8_t colour, uint8_t* sixels) {
  const Dots want = Dots{} + colour;
  int x = 0;
  for (; x + Lanes <= width; x += Lanes) {
    const Mask six = ((Load(lines[0] + x) == want) & 1) | ((Load(lines[1] + x) == want) & 2) |
                     ((Load(lines[2] + x) == want) & 4) | ((Load(lines[3] + x) == want) & 8) |
                     ((Load(lines[4] + x) == want) & 16) | ((Load(lines[5] + x) == want) & 32);
    std::memcpy(sixels + x, &six, sizeof six);
  }
  for (; x < width; ++x) {
    uint8_t six = 0;
    for (int k = 0; k < 6; ++k) six = static_cast<uint8_t>(six | (lines[k][x] == colour) << k);
    sixels[x] = six;
  }
  int end = width;
  while (end >= 8) {
    uint64_t word;
    std::memcpy(&word, sixels + end - 8, 8);
    if (word != 0) break;
    end -= 8;
  }
  while (end > 0 && sixels[end - 1] == 0) --end;
  return end;
}

// The end of the run of equal sixels from `x`, eight columns at a time where the byte order
// lets the lowest differing byte be found by its trailing zeros.
int RunEnd(const uint8_t* sixels, int x, int end) {
  const uint8_t v = sixels[x];
  int run = x + 1;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t same = 0x0101010101010101ull * v;
    for (; run + 8 <= end; run += 8) {
      uint64_t word;
      std::memcpy(&word, sixels + run, 8);
      if (const uint64_t differ = word ^ same; differ != 0)
        return run + std::countr_zero(differ) / 8;
    }
  }
  while (run < end && sixels[run] == v) ++run;
  return run;
}

}  // namespace

int SixelPercent(uint8_t value) {
  int best = 0, bestError = 256;
  for (int p = 0; p <= 100; ++p) {
    // The rounding a terminal would do, in integers. For 85, 33 % gives 84 and 34 % gives 87, so
    // 33 wins; on a tie the lower percentage stays.
    const int error = std::abs((p * 255 + 50) / 100 - value);
    if (error < bestError) {
      best = p;
      bestError = error;
    }
  }
  return best;
}

void EncodeSixel(const uint8_t* picture, int width, int scale, int top, int bottom,
                 const render::Palette& palette, std::string& out) {
  // Past the strip's last line a sixel row takes lines of no colour at all.
  const std::vector<uint8_t> none(static_cast<size_t>(width), 0xFF);
  const int rows = (bottom - top + 5) / 6;
  std::vector<SixLines> bands(static_cast<size_t>(rows));
  std::vector<uint16_t> colours(static_cast<size_t>(rows));
  uint16_t used = 0;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < 6; ++k) {
      const int line = top + 6 * r + k;
      bands[r][k] =
          line < bottom ? picture + static_cast<ptrdiff_t>(line / scale) * width : none.data();
    }
    colours[r] = ColoursOf(bands[r], width);
    used = static_cast<uint16_t>(used | colours[r]);
  }
  // Aspect 1:1, unset dots left as they are; then the size, then the registers.
  out += "\x1bP9;1q\"1;1;";
  AppendNumber(width * scale, out);
  out += ';';
  AppendNumber(bottom - top, out);
  static const std::array<uint8_t, 256> percent = [] {
    std::array<uint8_t, 256> p;
    for (int v = 0; v < 256; ++v)
      p[v] = static_cast<uint8_t>(SixelPercent(static_cast<uint8_t>(v)));
    return p;
  }();
  for (int c = 0; c < 16; ++c) {
    if ((used >> c & 1) == 0) continue;
    out += '#';
    AppendNumber(c, out);
    out += ";2;";
    AppendNumber(percent[palette[c].r], out);
    out += ';';
    AppendNumber(percent[palette[c].g], out);
    out += ';';
    AppendNumber(percent[palette[c].b], out);
  }
  std::vector<uint8_t> sixels(static_cast<size_t>(width));
  // A colour's runs, put together before one append: a run takes at most 13 bytes (a count
  // of ten digits), and at least one column.
  static thread_local std::vector<char> runs;
  runs.resize(std::max(runs.size(), 13 * static_cast<size_t>(width)));
  for (int r = 0; r < rows; ++r) {
    if (r != 0) out += '-';
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if ((colours[r] >> c & 1) == 0) continue;
      const int end = SixelsOf(bands[r], width, static_cast<uint8_t>(c), sixels.data());
      if (!first) out += '$';
      first = false;
      out += '#';
      AppendNumber(c, out);
      char* to = runs.data();
      for (int x = 0; x < end;) {
        const int run = RunEnd(sixels.data(), x, end);
        to = PutRun(static_cast<char>(63 + sixels[static_cast<size_t>(x)]), (run - x) * scale, to);
        x = run;
      }
      out.append(runs.data(), to);
    }
  }
  out += "\x1b\\";
}

void SixelOutput::Show(const PictureLayout& layout, const uint8_t* picture,
                       const render::Palette& palette, std::string& out) {
  if (showing_) Remove(out);
  // A narrower picture (640 dots in 8-dot cells) at the same scale, centred in the cells the
  // 720 dots take.
  layout_ = layout;
  layout_.width = width_ * layout.scale;
  layout_.columns = (layout_.width + layout.cellWidth - 1) / layout.cellWidth;
  layout_.column = layout.column + (layout.width - layout_.width) / 2 / layout.cellWidth;
  palette_ = palette;
  // Sixel scrolling on: the image starts at the cursor.
  out += "\x1b[?80l";
  MoveTo(layout_.row, layout_.column, out);
  EncodeSixel(picture, width_, layout_.scale, 0, Mode3PictureHeight * layout_.scale, palette_, out);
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
  EncodeSixel(picture, width_, layout_.scale, cellRow * layout_.cellHeight,
              (first + count) * layout_.scale, palette_, out);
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

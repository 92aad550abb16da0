/*
 * Turns a VGA colour index into the SGR parameters that a terminal of a given depth understands.
 * ChooseColourDepth picks the depth from what the terminal reports, and AppendColourParameters
 * then writes RGB numbers, a palette entry found by nearest distance, or an ANSI number with red
 * and blue swapped. Both the direct and palette forms start from the same VgaRgb values.
 */
#include "common/terminal_text/colour_model.h"

namespace terminal {

namespace {

// The levels of xterm's 6x6x6 colour cube.
constexpr uint8_t CubeLevel[6] = {0, 95, 135, 175, 215, 255};

// Writes at most three digits without leading zeros, so n must be 0 to 999.
void AppendNumber(std::string& out, int n) {
  if (n >= 100) out += static_cast<char>('0' + n / 100);
  if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

Rgb VgaRgb(int index) {
  return render::DefaultPalette()[index & 15];
}

// Entry 196 gives cube 180, whose base-6 digits 5, 0, 0 yield 255, 0, 0; greys run from 8 at 232
// to 238 at 255. An entry below 16 would index CubeLevel negatively.
Rgb PaletteRgb(int entry) {
  if (entry >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (entry - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = entry - 16;
  return Rgb{CubeLevel[cube / 36], CubeLevel[cube / 6 % 6], CubeLevel[cube % 6]};
}

int NearestPaletteIndex(int index) {
  const Rgb want = VgaRgb(index);
  int best = 16;
  int bestDistance = 1 << 30;
  for (int entry = 16; entry < 256; ++entry) {
    const Rgb have = PaletteRgb(entry);
    const int dr = have.r - want.r, dg = have.g - want.g, db = have.b - want.b;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lowest entry wins a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = entry;
    }
  }
  return best;
}

int AnsiColour(int index) {
  const int blue = index & 1, green = (index >> 1) & 1, red = (index >> 2) & 1;
  // Bit 3, the brightness, stays put: 1 becomes 4, and 12 becomes 9.
  return (index & 8) | red | green << 1 | blue << 2;
}

ColourDepth ChooseColourDepth(const ColourFacts& facts) {
  if (facts.colorterm == "truecolor" || facts.colorterm == "24bit" || facts.rgb)
    return ColourDepth::Direct24;
  // An unknown count of -1 falls through to Ansi16. LinuxConsole is never chosen here.
  if (facts.colors >= 256) return ColourDepth::Palette256;
  return ColourDepth::Ansi16;
}

void AppendColourParameters(std::string& out, ColourDepth depth, bool background, int index) {
  if (index < 0) {
    out += background ? "49" : "39";
    return;
  }
  switch (depth) {
    case ColourDepth::Direct24: {
      const Rgb c = VgaRgb(index);
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, c.r);
      out += ';';
      AppendNumber(out, c.g);
      out += ';';
      AppendNumber(out, c.b);
      return;
    }
    case ColourDepth::Palette256: {
      // Computed once: 16 searches over 240 entries.
      static const auto Nearest = [] {
        struct Table {
          int entry[16];
        } t{};
        for (int i = 0; i < 16; ++i) t.entry[i] = NearestPaletteIndex(i);
        return t;
      }();
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, Nearest.entry[index & 15]);
      return;
    }
    case ColourDepth::Ansi16: {
      // Index 12 becomes 9, so it is written as 91, or 101 for a background.
      const int ansi = AnsiColour(index);
      // The bright colours 90-97 (and 100-107) are the aixterm numbers every terminal of
      // today takes; bold would change the glyphs too.
      const int base = (ansi & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
      AppendNumber(out, base + (ansi & 7));
      return;
    }
    case ColourDepth::LinuxConsole:
      // The bright bit is dropped: 4 and 12 both give 31.
      AppendNumber(out, (background ? 40 : 30) + (AnsiColour(index) & 7));
      return;
  }
}

}  // namespace terminal

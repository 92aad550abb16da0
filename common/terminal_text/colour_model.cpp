/*
 * Maps VGA colours to what a terminal can show and writes them as SGR parameters. ColoursFor
 * reduces a 16-colour palette to one number per colour for a depth, by nearest-colour search where
 * the depth needs it. AppendColourParameters then looks an index up in that table and writes the
 * depth's form of it, turning VGA numbers into ANSI order for the 16-colour depths. Table and
 * depth must belong together, since the depth decides how the numbers are read.
 */
#include "common/terminal_text/colour_model.h"

namespace terminal {

namespace {

// The levels of xterm's 6x6x6 colour cube.
constexpr uint8_t CubeLevel[6] = {0, 95, 135, 175, 215, 255};

// Holds for 0 to 999; the second test looks at all of n, so 105 keeps its middle zero.
void AppendNumber(std::string& out, int n) {
  if (n >= 100) out += static_cast<char>('0' + n / 100);
  if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb VgaRgb(int index) {
  return render::DefaultPalette()[index & 15];
}

// `entry` must be 16-255, as a lower one would index before the cube's table. Entry 196 is cube
// 180, digits 5, 0, 0, hence 255, 0, 0; entry 240 is grey 88.
Rgb PaletteRgb(int entry) {
  if (entry >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (entry - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = entry - 16;
  return Rgb{CubeLevel[cube / 36], CubeLevel[cube / 6 % 6], CubeLevel[cube % 6]};
}

int NearestPaletteEntry(Rgb rgb) {
  int best = 16;
  int bestDistance = 1 << 30;
  for (int entry = 16; entry < 256; ++entry) {
    const int distance = Distance(PaletteRgb(entry), rgb);
    // Strictly less, so the lowest entry wins a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = entry;
    }
  }
  return best;
}

int NearestPaletteIndex(int index) {
  return NearestPaletteEntry(VgaRgb(index));
}

int NearestDefaultColour(Rgb rgb, int count) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int index = 0; index < count; ++index) {
    const int distance = Distance(VgaRgb(index), rgb);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
  }
  return best;
}

TerminalColours ColoursFor(ColourDepth depth, const render::Palette& palette) {
  TerminalColours t{};
  t.rgb = palette;
  for (int i = 0; i < 16; ++i) {
    switch (depth) {
      case ColourDepth::Direct24:
        // These numbers stay the same for every palette, so a changed colour shows only in `rgb`.
        t.fg[i] = t.bg[i] = static_cast<uint8_t>(i);
        break;
      case ColourDepth::Palette256:
        t.fg[i] = t.bg[i] = static_cast<uint8_t>(NearestPaletteEntry(palette[i]));
        break;
      case ColourDepth::Ansi16:
        t.fg[i] = t.bg[i] = static_cast<uint8_t>(NearestDefaultColour(palette[i], 16));
        break;
      case ColourDepth::LinuxConsole:
        t.fg[i] = static_cast<uint8_t>(NearestDefaultColour(palette[i], 16));
        t.bg[i] = static_cast<uint8_t>(NearestDefaultColour(palette[i], 8));
        break;
    }
  }
  return t;
}

// Swaps bits 0 and 2 and keeps the bright bit: 12 becomes 9, 6 becomes 3.
int AnsiColour(int index) {
  const int blue = index & 1, green = (index >> 1) & 1, red = (index >> 2) & 1;
  return (index & 8) | red | green << 1 | blue << 2;
}

ColourDepth ChooseColourDepth(const ColourFacts& facts) {
  if (facts.colorterm == "truecolor" || facts.colorterm == "24bit" || facts.rgb)
    return ColourDepth::Direct24;
  // An unknown count of -1 falls through to the 16 colours.
  if (facts.colors >= 256) return ColourDepth::Palette256;
  return ColourDepth::Ansi16;
}

void AppendColourParameters(std::string& out, ColourDepth depth, bool background, int index) {
  // Computed once for each depth: 16 searches over 240 entries for the 256 colours.
  static const TerminalColours Default[4] = {
      ColoursFor(ColourDepth::Ansi16, render::DefaultPalette()),
      ColoursFor(ColourDepth::Palette256, render::DefaultPalette()),
      ColoursFor(ColourDepth::Direct24, render::DefaultPalette()),
      ColoursFor(ColourDepth::LinuxConsole, render::DefaultPalette()),
  };
  // The table is indexed by the enum's value, so its order must follow ColourDepth's.
  AppendColourParameters(out, depth, background, index, Default[static_cast<int>(depth)]);
}

void AppendColourParameters(std::string& out, ColourDepth depth, bool background, int index,
                            const TerminalColours& colours) {
  // Must come before the masking, which would turn -1 into colour 15.
  if (index < 0) {
    out += background ? "49" : "39";
    return;
  }
  const int chosen = (background ? colours.bg : colours.fg)[index & 15];
  switch (depth) {
    case ColourDepth::Direct24: {
      const Rgb c = colours.rgb[index & 15];
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, c.r);
      out += ';';
      AppendNumber(out, c.g);
      out += ';';
      AppendNumber(out, c.b);
      return;
    }
    case ColourDepth::Palette256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, chosen);
      return;
    case ColourDepth::Ansi16: {
      // Foreground 12 becomes 9, bright with colour 1, and so 91.
      const int ansi = AnsiColour(chosen);
      // The bright colours 90-97 (and 100-107) are the aixterm numbers every terminal of
      // today takes; bold would change the glyphs too.
      const int base = (ansi & 8) ? (background ? 100 : 90) : (background ? 40 : 30);
      AppendNumber(out, base + (ansi & 7));
      return;
    }
    case ColourDepth::LinuxConsole:
      // The bright bit is dropped here: 12 gives 31, and FrameEncoder::SetColours writes the 1 or
      // 22 from the same table.
      AppendNumber(out, (background ? 40 : 30) + (AnsiColour(chosen) & 7));
      return;
  }
}

}  // namespace terminal

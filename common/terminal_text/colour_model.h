// The VGA's 16 colours as a terminal can show them: 24-bit, the nearest of the 256-colour
// palette, or the 16 ANSI colours; and which of the three a terminal takes.
#pragma once

#include <cstdint>
#include <string>

#include "render/palette.h"

namespace terminal {

// LinuxConsole: the Linux VT's own SGR, eight colour numbers and the intensity for the bright
// foregrounds; it takes 90-97 too but keeps the intensity they set through a later 30-37.
enum class ColourDepth { Ansi16, Palette256, Direct24, LinuxConsole };

using Rgb = render::Rgb;

// The default DAC value of VGA colour `index` (0-15) in 8 bits, as the rasterizer draws it.
Rgb VgaRgb(int index);

// The xterm 256-colour palette entry 16-255 nearest to VGA colour `index`. Entries 0-15 are
// left out: every terminal sets them to its own taste.
int NearestPaletteIndex(int index);
// The RGB the xterm palette gives entry 16-255.
Rgb PaletteRgb(int entry);

// ANSI numbers red as 1 and blue as 4, the VGA the other way round.
int AnsiColour(int index);

// What a terminal tells about its colours.
struct ColourFacts {
  std::string colorterm;  // $COLORTERM
  bool rgb = false;       // terminfo RGB (ncurses) or Tc (tmux)
  int colors = -1;        // terminfo colors, -1 when unknown
};
ColourDepth ChooseColourDepth(const ColourFacts& facts);

// Appends the SGR parameters (without separators around them) that set the foreground or
// background to VGA colour `index`; `index` -1 is the terminal's default colour. For
// LinuxConsole only the colour number: the intensity is the caller's (SGR 1 and 22).
void AppendColourParameters(std::string& out, ColourDepth depth, bool background, int index);

}  // namespace terminal

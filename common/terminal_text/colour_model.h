// The VGA's 16 colours as a terminal can show them: 24-bit, the nearest of the 256-colour
// palette, or the 16 ANSI colours; and which of the three a terminal takes. The colours are
// those the DAC shows through the attribute controller: the BIOS's defaults, or a show's own.
#pragma once

#include <array>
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
// The entry 16-255 nearest to `rgb`.
int NearestPaletteEntry(Rgb rgb);
// The VGA colour among the first `count` (8 or 16) of the BIOS's defaults nearest to `rgb`:
// what a terminal with only those colours can show for it.
int NearestDefaultColour(Rgb rgb, int count);

// Each of the 16 text colours of `palette` as a terminal of `depth` shows it: the colour
// itself in 24-bit; the nearest xterm entry; for ANSI-16 and the console the nearest of the
// default colours the terminal has (the console's backgrounds are only the dark eight), as a
// VGA index. The default palette gives every colour its own number.
struct TerminalColours {
  render::Palette rgb;
  std::array<uint8_t, 16> fg, bg;
};
TerminalColours ColoursFor(ColourDepth depth, const render::Palette& palette);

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
// The same for the colours of a palette, as ColoursFor made them.
void AppendColourParameters(std::string& out, ColourDepth depth, bool background, int index,
                            const TerminalColours& colours);

}  // namespace terminal

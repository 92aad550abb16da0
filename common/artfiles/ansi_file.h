// ANSI art (".ans"): code page 437 text with ANSI escape sequences, as the scene's editors
// write it, usually with a SAUCE record (DataType 1, FileType 1, TInfo1 the width). Read as
// ANSI.SYS draws it on a canvas of SAUCE's width (else 80 columns):
//   SGR 0, 1 (bright foreground), 5 (attribute bit 7: blink, or a bright background with
//   SAUCE's iCE flag), 7 (inverse), 30-37, 40-47, 39, 49; PabloDraw's 24-bit colours
//   (ESC[1;R;G;Bt the foreground, ESC[0;R;G;Bt the background) as a palette of the
//   drawing's own when it has at most 16 colours, else as the nearest of the VGA's 16; CUU, CUD,
//   CUF, CUB, CUP/HVP; save and restore (s, u); ED 2 and EL; CR, LF, TAB; a wrap at the canvas
//   width before the next character.
// Ctrl-Z ends the drawing; other control bytes are drawn as their glyphs; other sequences
// are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/artfiles/sauce.h"

namespace artfiles {

constexpr uint16_t AnsiDefaultWidth = 80;

struct AnsiImage {
  uint16_t width = AnsiDefaultWidth;
  uint16_t height = 0;         // the rows down to the last one drawn on
  std::vector<uint8_t> cells;  // width * height (character, attribute) pairs
  bool iceColours = false;
  // PabloDraw's 24-bit colours: a palette of its own when the drawing has at most 16 colours
  // (6-bit R, G, B), the cells' attributes its indices; else the nearest of the default 16 and
  // the colours' count (at least 17).
  std::optional<std::array<uint8_t, 48>> palette;
  size_t colourCount = 0;
  std::optional<SauceRecord> sauce;
  // The cells the reading wrote, blanks included: the work the file asked for, which a bound
  // keeps in proportion to the file's size.
  size_t cellWrites = 0;
};

// Throws files::FileError, naming `file`, for a canvas past the bounds of art_limits.h, or for a
// file asking for more cell writes than its size allows (erasing wide lines over and over).
// `width` is the canvas's width when SAUCE gives none.
AnsiImage ParseAnsi(std::span<const uint8_t> bytes, const std::string& file,
                    uint16_t width = AnsiDefaultWidth);

// PCBoard's colour codes (".pcb"): the text read as ANSI art's on the same canvas (CR, LF,
// TAB, the wrap, Ctrl-Z, SAUCE's width), with "@X" and two upper-case hex digits setting the
// attribute (background, then foreground; bit 7 a bright background, as ansilove draws it)
// and "@CLS@" clearing the canvas; any other '@' is text (ansilove refuses a file with
// "@X" before other digits, and leaves out a lone '@').
AnsiImage ParsePcBoard(std::span<const uint8_t> bytes, const std::string& file);

// The nearest of the VGA's 16 colours to a 24-bit one (the default palette, by distance in
// RGB); `darkOnly` keeps to the first 8, for a background that cannot be bright.
uint8_t NearestVgaColour(uint8_t red, uint8_t green, uint8_t blue, bool darkOnly = false);

}  // namespace artfiles

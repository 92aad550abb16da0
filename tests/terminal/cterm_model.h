// CTerm (SyncTERM's terminal) as its manual (cterm.adoc) describes the sequences the show
// relies on, and as SyncTERM 1.10a was measured to do them where the two differ, for the
// tests: every byte a code page 437 glyph except NUL, BEL, BS, HT, LF, FF, CR and ESC;
// DoorWay mode (CSI = 255 h), where a NUL makes the next byte a glyph; wrapping at once in
// the last column unless CSI ? 7 l; SGR with its sticky intensity and blink bits (SGR 1,
// 90-97 and 5 hold until SGR 0, 22 or 25; 100-107 only with CSI ? 33 h, which makes the blink
// bit the bright background while the glyph in front still blinks, until CSI ? 35 h stops
// all blinking); loadable fonts (DCS CTerm:Font:slot:base64 ST, slots 46-255, 4096 bytes an
// 8x16 set) selected with CSI 0 ; slot SP D for the cells written after it; erases and
// inserted lines in the current attribute, CSI n P blanking the n + 1 cells at the right
// edge; the cursor's moves; the palette's 16 entries, numbered as ANSI numbers colours, set
// by OSC 4 ; n ; rgb:rr/gg/bb ST and put back by OSC 104 [; n] ST (a changed entry recolours
// the cells shown in it). Anything else it is sent is counted as unknown, so that a test
// sees it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/palette.h"

namespace pc {
class Machine;
}

namespace terminal_fixtures {

class CtermModel {
 public:
  static constexpr int Columns = 80, Rows = 25;

  struct Cell {
    uint8_t glyph = 0x20;
    uint8_t fg = 7, bg = 0;  // 0-7, VGA numbering
    bool bold = false, blink = false;
    int font = 0;
  };

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const { return cells_[row][column]; }
  // The cell's attribute as a VGA would hold it: the intensity is the foreground's bit 3, the
  // blink bit bit 7 (with CSI ? 33 h, the background's bit 3).
  uint8_t Attribute(const Cell& cell) const;
  // Slot `font`'s glyphs, 16 bytes each; nullptr for a slot never loaded (font 0 among
  // them, CTerm's own, which the model does not draw).
  const uint8_t* Font(int font) const;
  // How VGA colour `index` shows: its palette entry as set, else the BIOS's colour, which
  // CTerm's own palette stands for.
  render::Rgb Colour(int index) const;
  bool paletteChanged() const;
  // Palette entry `entry` (ANSI order: 1 is red, and the intensity adds 8) as OSC 4 set it, in
  // 8 bits a channel; false where CTerm shows its own colour.
  bool PaletteEntry(int entry, std::array<uint8_t, 3>& rgb) const;

  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool iceColours() const { return ice_; }
  bool blinkStopped() const { return noBlink_; }
  bool wrap() const { return wrap_; }
  bool doorway() const { return doorway_; }
  int selectedFont() const { return font_; }
  bool bold() const { return pen_.bold; }
  bool blinkBit() const { return pen_.blink; }
  // Sequences and strings the model does not know, and what they were.
  int unknown() const { return unknown_; }
  const std::string& firstUnknown() const { return firstUnknown_; }
  // Bytes outside 08h-0Dh and 20h-7Eh inside a font string, fonts of a wrong size or slot.
  int badFonts() const { return badFonts_; }
  int scrolled() const { return scrolled_; }

 private:
  void Draw(uint8_t glyph);
  void LineFeed();
  void ScrollUp(int top, int bottom);
  void Blank(Cell& cell) const;
  void Csi(std::string_view body);
  void Sgr(const std::vector<int>& p);
  void Dcs(std::string_view body);
  void Osc(std::string_view body);
  void Unknown(std::string_view what);

  std::array<std::array<Cell, Columns>, Rows> cells_{};
  Cell pen_;
  int row_ = 0, column_ = 0;
  int top_ = 0, bottom_ = Rows - 1;
  bool wrap_ = true, ice_ = false, noBlink_ = false, doorway_ = false, cursorVisible_ = true;
  bool literal_ = false;
  int font_ = 0;
  std::map<int, std::vector<uint8_t>> fonts_;
  std::array<bool, 16> paletteSet_{};  // by ANSI number
  std::array<render::Rgb, 16> palette_{};
  std::string pending_;
  int unknown_ = 0, badFonts_ = 0, scrolled_ = 0;
  std::string firstUnknown_;
};

// Empty when the model shows the machine's picture (as the rasterizer draws it with 8-dot
// cells, in the DAC's colours) in both blink phases, each cell in its own slot's glyphs and
// its palette entry's colour; else the first cell that differs, and how.
std::string PictureMismatch(const CtermModel& model, const pc::Machine& machine, bool iceColours);

}  // namespace terminal_fixtures

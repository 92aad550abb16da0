/*
 * Feeds the encoder's bytes to libvterm and judges the resulting screen cell by cell against PC
 * video memory. For each cell Mismatch has Expect work out the look that the character, attribute
 * and traits call for, and ColourShows compares libvterm's colours with it. The two libvterm
 * callbacks gather what the cells do not hold, the scroll count and the cursor's visibility, which
 * Mismatch checks after the cells. The scroll count runs on across calls of Feed until Resize
 * clears it.
 */
#include "tests/terminal/vterm_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/terminal_text/cp437_unicode.h"
#include "common/terminal_text/seven_bit_glyphs.h"

namespace terminal_fixtures {

using terminal::ColourDepth;

namespace {

std::string Describe(const VTermColor& c) {
  char text[48];
  // libvterm flags a default colour beside its RGB or indexed type, so the flags are tested first;
  // otherwise a default would print as plain numbers.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    std::snprintf(text, sizeof text, "default");
  else if (VTERM_COLOR_IS_INDEXED(&c))
    std::snprintf(text, sizeof text, "index %d", c.indexed.idx);
  else
    std::snprintf(text, sizeof text, "rgb %d,%d,%d", c.rgb.red, c.rgb.green, c.rgb.blue);
  return text;
}

// The colour VGA index `vga` is to show as, in the terminal's own terms.
bool ColourIs(const VTermColor& c, ColourDepth depth, int vga) {
  // A default colour still holds a value that could happen to match, so it is refused before any
  // comparison.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return false;
  switch (depth) {
    case ColourDepth::Direct24: {
      const terminal::Rgb want = terminal::VgaRgb(vga);
      return VTERM_COLOR_IS_RGB(&c) && c.rgb.red == want.r && c.rgb.green == want.g &&
             c.rgb.blue == want.b;
    }
    case ColourDepth::Palette256: {
      // Worked out once, on first use, since a comparison may ask for these entries twice per
      // cell.
      static const auto Nearest = [] {
        std::array<int, 16> entries{};
        for (int i = 0; i < 16; ++i) entries[i] = terminal::NearestPaletteIndex(i);
        return entries;
      }();
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == Nearest[vga & 15];
    }
    case ColourDepth::Ansi16:
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == terminal::AnsiColour(vga);
    case ColourDepth::LinuxConsole:
      // The bright half is the intensity, which Expected's bold tells.
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == (terminal::AnsiColour(vga) & 7);
  }
  return false;
}

// The VT100's line-drawing set as Unicode (5Fh-7Eh), as the terminal shows it.
char32_t LineDrawingCodePoint(char byte) {
  static constexpr char32_t Set[32] = {
      0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
      0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
      0x2524, 0x2534, 0x252C, 0x2502, 0x2A7D, 0x2A7E, 0x03C0, 0x2260, 0x00A3, 0x00B7,
  };
  // The table starts at 5Fh: byte 71h is entry 18, U+2500, the horizontal line. Bytes outside the
  // range stand for themselves.
  return byte >= 0x5F && byte <= 0x7E ? Set[byte - 0x5F] : static_cast<char32_t>(byte);
}

// What a cell is to look like.
struct Expected {
  char32_t character;
  int fg, bg;  // VGA colours; -1 the terminal's default
  bool blank, blink, bold, reverse;
};

// How light a VGA colour looks, 0-1000 (Rec. 709 luma).
int Lightness(int vga) {
  const terminal::Rgb c = terminal::VgaRgb(vga);
  // The weights add up to 10000, so dividing by 2550 maps 255 to 1000; a grey of 170 gives 666.
  return (2126 * c.r + 7152 * c.g + 722 * c.b) / 2550;
}

// The order matters: a block glyph's ink becomes its paper before the monochrome step weighs the
// two, and the character of a blank is settled only after each rule that can blank a cell.
Expected Expect(uint8_t character, uint8_t attribute, const terminal::EncoderTraits& traits) {
  Expected e{};
  e.fg = attribute & 15;
  // Bit 7 never brightens the paper: 9Eh is ink 14 on paper 1, blinking if the traits allow it,
  // and otherwise the bit is ignored.
  e.bg = (attribute >> 4) & 7;
  e.blink = traits.blink && (attribute & 0x80) != 0;
  e.blank = terminal::IsBlankGlyph(character);
  e.character = terminal::Cp437CodePoint(character);
  if (!traits.utf8) {
    const terminal::SevenBitGlyph glyph = terminal::SevenBitForm(character, traits.lineDrawing);
    e.character = glyph.lineDrawing ? LineDrawingCodePoint(glyph.byte)
                                    : static_cast<char32_t>(e.blank ? ' ' : glyph.byte);
    if (terminal::IsBlockGlyph(character)) {
      // The block is expected as a space on paper of its ink's colour: attribute 1Fh gives
      // background 15. This is the one way a background above 7 arises.
      e.blank = true;
      e.bg = e.fg;
    }
  }
  if (traits.monochrome) {
    // Light paper in reverse video, ink as light as its paper not shown, white ink bold.
    const int paper = Lightness(e.bg), ink = Lightness(e.fg);
    e.reverse = paper >= 500;
    // Blue ink of 0,0,170 weighs 48 against black's 0, so it counts as blank.
    if (std::abs(ink - paper) < 100) e.blank = true;
    e.bold = !e.blank && !e.reverse && ink >= 750;
    // -1 makes ColourShows demand the terminal's default colours.
    e.fg = e.bg = -1;
  }
  if (traits.depth == ColourDepth::LinuxConsole) e.bold = !e.blank && (e.fg & 8) != 0;
  if (e.blank) e.character = ' ';
  // Straight to the font: U+F000 + glyph.
  if (traits.directToFont && !e.blank) e.character = 0xF000u + character;
  return e;
}

bool ColourShows(const VTermColor& c, ColourDepth depth, int vga) {
  if (vga < 0) return VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
  return ColourIs(c, depth, vga);
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.sb_pushline = &VtermScreen::PushLine;
  callbacks_.settermprop = &VtermScreen::SetTermProp;
  // libvterm keeps both pointers, so callbacks_ has to live as long as the terminal and the object
  // must stay at its address; copying is deleted for that reason.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen too, which belongs to the VTerm.
VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

int VtermScreen::PushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermScreen*>(user)->scrolled_;
  return 1;
}

// Properties other than cursor visibility are accepted unrecorded; returning 0 would tell libvterm
// that the change was refused.
int VtermScreen::SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean != 0;
  return 1;
}

void VtermScreen::Feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

VTermScreenCell VtermScreen::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell;
}

// Scrolls counted before the call are forgotten as well, so a test that cares about them must
// check first.
void VtermScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  // Shrinking pushes rows into libvterm's scrollback; that is the resize, not the program.
  scrolled_ = 0;
}

// Stops at the first differing cell, so a cursor or scroll fault is reported only when all cells
// agree. The loops follow the terminal's size: a smaller terminal is checked against the page's
// top-left part alone.
std::string VtermScreen::Mismatch(const uint8_t* page, const terminal::ScreenCursor& cursor,
                                  const terminal::EncoderTraits& traits) const {
  char where[160];
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      // libvterm holds 0 for a cell never written or erased, which looks the same as a space.
      const uint32_t shown = cell.chars[0] == 0 ? 0x20 : cell.chars[0];
      if (r >= Mode3Rows || c >= Mode3Columns) {
        if (shown != 0x20 || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
          std::snprintf(where, sizeof where,
                        "cell %d,%d beyond the PC's screen: U+%04X on %s, not a default blank", r,
                        c, shown, Describe(cell.bg).c_str());
          return where;
        }
        continue;
      }
      // Two bytes per cell, 80 cells per row: row 2, column 3 has its character at 326 and its
      // attribute at 327.
      const uint8_t character = page[2 * (r * 80 + c)];
      const uint8_t attribute = page[2 * (r * 80 + c) + 1];
      const Expected e = Expect(character, attribute, traits);
      std::string fault;
      // An erased cell and U+F020 are both glyph 20h on the Linux console.
      const bool directBlank = traits.directToFont && e.blank && shown == 0xF020;
      if (shown != e.character && !directBlank) fault = "character";
      if (!ColourShows(cell.bg, traits.depth, e.bg)) fault += " background " + Describe(cell.bg);
      // A blank shows neither its foreground nor its blinking.
      if (!e.blank && !ColourShows(cell.fg, traits.depth, e.fg))
        fault += " foreground " + Describe(cell.fg);
      if (!e.blank && (cell.attrs.blink != 0) != e.blink) fault += " blink";
      // Bold on a blank is let pass in monochrome and on the Linux console; at the other depths it
      // is a fault on any cell.
      const bool boldWrong =
          e.blank
              ? !traits.monochrome && traits.depth != ColourDepth::LinuxConsole && cell.attrs.bold
              : (cell.attrs.bold != 0) != e.bold;
      if (boldWrong || (cell.attrs.reverse != 0) != e.reverse || cell.attrs.underline ||
          cell.attrs.italic)
        fault += " attributes";
      if (!fault.empty()) {
        std::snprintf(where, sizeof where,
                      "cell %d,%d (%02X on %02X) shows U+%04X fg %s bg %s blink %d: %s", r, c,
                      character, attribute, shown, Describe(cell.fg).c_str(),
                      Describe(cell.bg).c_str(), cell.attrs.blink, fault.c_str());
        return where;
      }
    }
  }
  // A cursor outside the part the terminal can show must be hidden: column 70 on a 60-column
  // terminal, for example.
  const bool onScreen =
      cursor.visible && cursor.row < std::min(rows_, 25) && cursor.column < std::min(columns_, 80);
  if (cursorVisible_ != onScreen) return onScreen ? "the cursor is hidden" : "the cursor shows";
  if (onScreen) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    if (pos.row != cursor.row || pos.col != cursor.column) {
      std::snprintf(where, sizeof where, "the cursor stands at %d,%d, not %d,%d", pos.row, pos.col,
                    cursor.row, cursor.column);
      return where;
    }
  }
  // Even a screen that ends up right fails if a line was pushed off the top on the way.
  if (scrolled_ != 0) return "the screen scrolled";
  return "";
}

}  // namespace terminal_fixtures

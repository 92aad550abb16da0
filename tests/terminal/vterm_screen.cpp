#include "tests/terminal/vterm_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "hosts/terminal/cp437_unicode.h"

namespace terminal_fixtures {

using terminal::ColourDepth;

namespace {

std::string Describe(const VTermColor& c) {
  char text[48];
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    std::snprintf(text, sizeof text, "default");
  else if (VTERM_COLOR_IS_INDEXED(&c))
    std::snprintf(text, sizeof text, "index %d", c.indexed.idx);
  else
    std::snprintf(text, sizeof text, "rgb %d,%d,%d", c.rgb.red, c.rgb.green, c.rgb.blue);
  return text;
}

// The colour VGA index `vga` is to show as, in the terminal's own terms; `bold` is the
// cell's intensity, which is the bright half of the Linux console's foregrounds.
bool ColourIs(const VTermColor& c, bool bold, ColourDepth depth, int vga) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return false;
  switch (depth) {
    case ColourDepth::LinuxConsole:
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 8 &&
             c.indexed.idx + (bold ? 8 : 0) == terminal::AnsiColour(vga);
    case ColourDepth::Direct24: {
      const terminal::Rgb want = terminal::VgaRgb(vga);
      return VTERM_COLOR_IS_RGB(&c) && c.rgb.red == want.r && c.rgb.green == want.g &&
             c.rgb.blue == want.b;
    }
    case ColourDepth::Palette256: {
      static const auto Nearest = [] {
        std::array<int, 16> entries{};
        for (int i = 0; i < 16; ++i) entries[i] = terminal::NearestPaletteIndex(i);
        return entries;
      }();
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == Nearest[vga & 15];
    }
    case ColourDepth::Ansi16:
      return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == terminal::AnsiColour(vga);
  }
  return false;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.sb_pushline = &VtermScreen::PushLine;
  callbacks_.settermprop = &VtermScreen::SetTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

int VtermScreen::PushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermScreen*>(user)->scrolled_;
  return 1;
}

int VtermScreen::SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean != 0;
  return 1;
}

void VtermScreen::Feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  // Shrinking pushes rows into libvterm's scrollback; that is the resize, not the program.
  scrolled_ = 0;
}

std::string VtermScreen::Mismatch(const uint8_t* page, const terminal::ScreenCursor& cursor,
                                  const terminal::EncoderTraits& traits) const {
  char where[160];
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      const uint32_t shown = cell.chars[0] == 0 ? 0x20 : cell.chars[0];
      if (r >= terminal::FrameEncoder::Rows || c >= terminal::FrameEncoder::Columns) {
        if (shown != 0x20 || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
          std::snprintf(where, sizeof where,
                        "cell %d,%d beyond the PC's screen: U+%04X on %s, not a default blank", r,
                        c, shown, Describe(cell.bg).c_str());
          return where;
        }
        continue;
      }
      const uint8_t character = page[2 * (r * 80 + c)];
      const uint8_t attribute = page[2 * (r * 80 + c) + 1];
      // Straight to the font: U+F000 + glyph; erased cells are glyph 20h as well.
      const bool direct = traits.directToFont;
      const uint32_t want = direct ? 0xF000u + character : terminal::Cp437CodePoint(character);
      const int fg = attribute & 15, bg = (attribute >> 4) & 7;
      const bool blink = traits.blink && (attribute & 0x80) != 0;
      const bool blank = terminal::IsBlankGlyph(character);
      const bool console = traits.depth == ColourDepth::LinuxConsole;
      const bool bold = cell.attrs.bold != 0;
      std::string fault;
      if (shown != want && !(direct && blank && (shown == 0x20 || shown == 0xF020)))
        fault = "character";
      if (!ColourIs(cell.bg, false, traits.depth, bg)) fault += " background " + Describe(cell.bg);
      // A blank shows neither its foreground nor its blinking.
      if (!blank && !ColourIs(cell.fg, bold, traits.depth, fg))
        fault += " foreground " + Describe(cell.fg);
      if (!blank && (cell.attrs.blink != 0) != blink) fault += " blink";
      if ((bold && !console) || cell.attrs.underline || cell.attrs.reverse || cell.attrs.italic)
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
  if (scrolled_ != 0) return "the screen scrolled";
  return "";
}

}  // namespace terminal_fixtures

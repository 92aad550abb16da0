/*
 * Plays a terminal's part for tests and checks its screen against a machine's. Bytes enter through
 * Feed, which draws characters at the cursor and hands complete escape sequences to the parsers
 * for CSI, DCS and OSC; these change the pen, cursor, margins, fonts and palette that later
 * drawing uses. PictureMismatch then rasterizes the cells and the machine's text page the same way
 * and compares the resulting colours. Cells hold VGA colour numbers while the palette is kept in
 * ANSI order, so Colour converts between the two.
 */
#include "tests/terminal/cterm_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/pc/machine.h"
#include "render/screen_snapshot.h"
#include "tests/terminal/picture_codecs.h"

namespace terminal_fixtures {

namespace {

// ANSI numbers red as 1 and blue as 4, the VGA the other way round.
uint8_t VgaColour(int ansi) {
  // The table swaps bits 0 and 2, so it is its own inverse: 3 gives 6 and 6 gives 3. Colour relies
  // on that to get from a VGA number back to an ANSI one.
  constexpr uint8_t Map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Map[ansi & 7];
}

// Splits at semicolons and marks an omitted number as -1: "5;;12" gives 5, -1, 12. Empty text
// gives a single -1, so the result has at least one element. Characters other than digits and
// semicolons are skipped.
std::vector<int> Params(std::string_view text) {
  std::vector<int> p;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // The cap keeps a long run of digits from overflowing int: the next step reaches at most
      // 1000009 before it is capped again.
      if (value > 100000) value = 100000;
    } else if (c == ';') {
      p.push_back(value);
      value = -1;
    }
  }
  p.push_back(value);
  return p;
}

// The fallback stands in for a missing or omitted number only; an explicit 0 is kept.
int Param(const std::vector<int>& p, size_t i, int fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// Cells are 8 dots by 16 lines, so this is 80 columns by 25 rows.
constexpr int Width = 640, Height = 400;

// CTerm's own font 0 is not the VGA's: the model knows only that its space is blank, and
// draws every other glyph of it as a solid block, which no picture of the show has there.
std::vector<uint8_t> FontZeroStandIn() {
  // 256 glyphs of 16 rows, one byte a row; the space starts at byte 512.
  std::vector<uint8_t> glyphs(4096, 0xFF);
  std::memset(&glyphs[16 * 0x20], 0, 16);
  return glyphs;
}

// The model's screen as the rasterizer draws cells: each cell in its own slot's glyphs.
std::vector<uint8_t> ModelPicture(const CtermModel& model, const render::Cursor& cursor,
                                  render::Phases phases, bool iceColours) {
  std::vector<uint8_t> page(2 * CtermModel::Columns * CtermModel::Rows);
  for (int r = 0; r < CtermModel::Rows; ++r)
    for (int c = 0; c < CtermModel::Columns; ++c) {
      const CtermModel::Cell& cell = model.At(r, c);
      page[2 * (r * 80 + c)] = cell.glyph;
      // Copying the high nibble into the low one, as the off phase does below, makes the glyph the
      // colour of its background: 0x94 becomes 0x99.
      uint8_t attribute = model.Attribute(cell);
      // A bright background's glyph blinks on in SyncTERM unless ? 35 h: in the off phase
      // the cell is its background alone.
      if (model.iceColours() && !model.blinkStopped() && cell.blink && !phases.text)
        attribute = static_cast<uint8_t>((attribute & 0xF0) | (attribute >> 4));
      page[2 * (r * 80 + c) + 1] = attribute;
    }
  static const std::vector<uint8_t> standIn = FontZeroStandIn();
  std::vector<uint8_t> picture(Width * Height), slotPicture(Width * Height);
  // A TextScreen carries one font, so the whole page is rasterized once for each distinct slot on
  // screen, and only the cells of that slot are copied into the final picture.
  std::vector<int> drawn;
  for (int r = 0; r < CtermModel::Rows; ++r)
    for (int c = 0; c < CtermModel::Columns; ++c) {
      const int font = model.At(r, c).font;
      bool have = false;
      for (int f : drawn) have |= f == font;
      if (have) continue;
      drawn.push_back(font);
      render::TextScreen text;
      text.cells = page.data();
      text.font.data = model.Font(font) != nullptr ? model.Font(font) : standIn.data();
      text.font.stride = 16;
      text.cursor = cursor;
      // Position and visibility are the model's; whatever else describes the cursor comes from the
      // machine, so a difference there cannot show up as a mismatch.
      text.cursor.row = model.row();
      text.cursor.column = model.column();
      text.cursor.hidden = !model.cursorVisible();
      text.phases = phases;
      text.cellWidth = 8;
      text.blink = !iceColours;
      render::Rasterize(text, slotPicture.data(), Width);
      for (int rr = 0; rr < CtermModel::Rows; ++rr)
        for (int cc = 0; cc < CtermModel::Columns; ++cc) {
          if (model.At(rr, cc).font != font) continue;
          for (int line = 0; line < 16; ++line)
            std::memcpy(&picture[(rr * 16 + line) * Width + cc * 8],
                        &slotPicture[(rr * 16 + line) * Width + cc * 8], 8);
        }
    }
  return picture;
}

std::vector<uint8_t> MachinePicture(const pc::Machine& machine, render::Phases phases,
                                    bool iceColours) {
  const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(machine);
  render::TextScreen text = snapshot.Text(phases, 8);
  // The same flag as in ModelPicture, so both pictures read the attribute's top bit alike.
  text.blink = !iceColours;
  std::vector<uint8_t> picture(Width * Height);
  render::Rasterize(text, picture.data(), Width);
  return picture;
}

}  // namespace

// Empty when the model shows the machine's picture in both blink phases; else where not.
std::string PictureMismatch(const CtermModel& model, const pc::Machine& machine, bool iceColours) {
  // Supplies the palette and cursor, while MachinePicture takes a snapshot of its own for each
  // phase. They agree because the machine does not run in between.
  const render::ScreenSnapshot snapshot = render::ScreenSnapshot::Of(machine);
  const render::Cursor cursor = snapshot.cursor;
  for (const bool on : {true, false}) {
    const render::Phases phases{on, on};
    const std::vector<uint8_t> want = MachinePicture(machine, phases, iceColours);
    const std::vector<uint8_t> got = ModelPicture(model, cursor, phases, iceColours);
    // Colours are compared after the palette lookup, not as indices, so a wrong palette entry is
    // caught where it shows, and two indices of equal colour match.
    for (int i = 0; i < Width * Height; ++i)
      if (snapshot.palette[want[i]] != model.Colour(got[i])) {
        const int row = i / Width / 16, column = i % Width / 8;
        const CtermModel::Cell& cell = model.At(row, column);
        return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
               (on ? "" : " (blink off)") + ": the machine has glyph " +
               std::to_string(machine.TextPage()[2 * (row * 80 + column)]) + " attribute " +
               std::to_string(machine.TextPage()[2 * (row * 80 + column) + 1]) + ", CTerm glyph " +
               std::to_string(cell.glyph) + " attribute " + std::to_string(model.Attribute(cell)) +
               " font " + std::to_string(cell.font);
      }
  }
  return "";
}

// Packs a cell as a VGA attribute: fg 4 with bold, bg 1 and blink gives 0x9C. Blink and a bright
// background share bit 7, which is why Sgr sets blink for 100-107.
uint8_t CtermModel::Attribute(const Cell& cell) const {
  uint8_t a = static_cast<uint8_t>(cell.fg | (cell.bold ? 8 : 0) | cell.bg << 4);
  if (cell.blink) a |= 0x80;
  return a;
}

// Takes a VGA index, but palette_ is in ANSI order: 12 looks up entry 9. The default palette is
// indexed in VGA order, so it gets the index unconverted.
render::Rgb CtermModel::Colour(int index) const {
  const int entry = (index & 8) | (VgaColour(index & 7) & 7);
  return paletteSet_[entry] ? palette_[entry] : render::DefaultPalette()[index & 15];
}

bool CtermModel::PaletteEntry(int entry, std::array<uint8_t, 3>& rgb) const {
  if (!paletteSet_[entry]) return false;
  rgb = {palette_[entry].r, palette_[entry].g, palette_[entry].b};
  return true;
}

// Goes by the flags, not the colours: an entry set to its default value still counts as changed.
bool CtermModel::paletteChanged() const {
  for (bool set : paletteSet_)
    if (set) return true;
  return false;
}

const uint8_t* CtermModel::Font(int font) const {
  const auto it = fonts_.find(font);
  return it == fonts_.end() ? nullptr : it->second.data();
}

// Counts each unknown sequence but keeps the text of the first alone.
void CtermModel::Unknown(std::string_view what) {
  if (unknown_++ == 0) firstUnknown_ = std::string(what);
}

// An erased cell takes the pen's colours, not the defaults. Its font is the pen's too; font_ is
// applied only by Draw.
void CtermModel::Blank(Cell& cell) const {
  cell = pen_;
  cell.glyph = 0x20;
}

// Both bounds are inclusive. With top equal to bottom nothing moves and the row is just blanked.
void CtermModel::ScrollUp(int top, int bottom) {
  for (int r = top; r < bottom; ++r) cells_[r] = cells_[r + 1];
  for (Cell& c : cells_[bottom]) Blank(c);
  ++scrolled_;
}

// Scrolls only on the bottom margin. Below the scrolling region the cursor still moves down, but
// stops on the last row without scrolling.
void CtermModel::LineFeed() {
  if (row_ == bottom_)
    ScrollUp(top_, bottom_);
  else if (row_ < Rows - 1)
    ++row_;
}

// With wrap off the cursor stays in the last column, so further characters overwrite each other
// there.
void CtermModel::Draw(uint8_t glyph) {
  Cell& c = cells_[row_][column_];
  c = pen_;
  c.glyph = glyph;
  c.font = font_;
  if (column_ < Columns - 1) {
    ++column_;
  } else if (wrap_) {
    // CTerm wraps as soon as the last column is written, scrolling at the bottom.
    column_ = 0;
    LineFeed();
  }
}

// Input may be cut anywhere. An unfinished sequence breaks the loop with `at` still on its ESC,
// stays in pending_, and is parsed again from the start when more bytes arrive.
void CtermModel::Feed(std::string_view bytes) {
  pending_.append(bytes);
  size_t at = 0;
  const std::string& s = pending_;
  while (at < s.size()) {
    const uint8_t b = static_cast<uint8_t>(s[at]);
    // In doorway mode a NUL makes the next byte a glyph, even ESC or a control code, so this test
    // must come before the others. The flag outlives the call in case the pair is split.
    if (literal_) {
      literal_ = false;
      Draw(b);
      ++at;
      continue;
    }
    if (b == 0x1B) {
      if (at + 1 >= s.size()) break;
      const char kind = s[at + 1];
      if (kind == '[') {
        size_t end = at + 2;
        while (end < s.size() && (static_cast<uint8_t>(s[end]) < 0x40 || s[end] > 0x7E)) ++end;
        if (end >= s.size()) break;
        // The body includes the final byte, so it is never empty, as Csi needs for its back().
        Csi(std::string_view(s).substr(at + 2, end + 1 - (at + 2)));
        at = end + 1;
        continue;
      }
      if (kind == 'P' || kind == '_' || kind == ']' || kind == '^' || kind == 'X') {
        // These strings run to ESC \, and until that has arrived the whole string waits in
        // pending_.
        const size_t end = s.find("\x1b\\", at + 2);
        if (end == std::string::npos) break;
        if (kind == 'P')
          Dcs(std::string_view(s).substr(at + 2, end - (at + 2)));
        else if (kind == ']')
          Osc(std::string_view(s).substr(at + 2, end - (at + 2)));
        else if (kind != '_')  // APC: a kitty graphics query, which CTerm drops
          Unknown(s.substr(at, end + 2 - at));
        at = end + 2;
        continue;
      }
      Unknown(s.substr(at, 2));
      at += 2;
      continue;
    }
    ++at;
    switch (b) {
      case 0x00:
        if (doorway_) literal_ = true;
        break;
      case 0x07:
        break;
      case 0x08:
        if (column_ > 0) --column_;
        break;
      case 0x09:
        // Tab stops are every 8 columns: column 5 goes to 8, and 75 would go to 80 but stops at
        // 79.
        column_ = std::min(Columns - 1, (column_ / 8 + 1) * 8);
        break;
      case 0x0A:
        LineFeed();
        break;
      case 0x0C:
        for (auto& r : cells_)
          for (Cell& c : r) Blank(c);
        row_ = column_ = 0;
        break;
      case 0x0D:
        column_ = 0;
        break;
      default:
        Draw(b);
    }
  }
  pending_.erase(0, at);
}

// Applies the numbers in order, an omitted one as 0, so a bare ESC [ m resets the pen.
void CtermModel::Sgr(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i] < 0 ? 0 : p[i];
    if (v == 0) {
      // The font slot is not a colour attribute and must survive the reset.
      const int font = pen_.font;
      pen_ = Cell{};
      pen_.font = font;
    } else if (v == 1) {
      pen_.bold = true;
    } else if (v == 2 || v == 22) {
      pen_.bold = false;
    } else if (v == 5 || v == 6) {
      pen_.blink = true;
    } else if (v == 25) {
      pen_.blink = false;
    } else if (v >= 30 && v <= 37) {
      pen_.fg = VgaColour(v - 30);
    } else if (v == 39) {
      pen_.fg = 7;
    } else if (v >= 40 && v <= 47) {
      // Leaves blink alone, so a bright background set by 100-107 stays bright until 25 or 0.
      pen_.bg = VgaColour(v - 40);
    } else if (v == 49) {
      pen_.bg = 0;
    } else if (v >= 90 && v <= 97) {
      // The pen's fg holds only 0-7, so brightness goes into bold: 91 becomes fg 4 with bold,
      // attribute colour 12. A later 30-37 keeps the bold.
      pen_.fg = VgaColour(v - 90);
      pen_.bold = true;
    } else if (v >= 100 && v <= 107) {
      if (ice_) {
        pen_.bg = VgaColour(v - 100);
        pen_.blink = true;
      }
    } else {
      Unknown("SGR " + std::to_string(v));
    }
  }
}

// Splits the body into marker, numbers, intermediate and final byte: "0;43 D" has no marker,
// numbers 0 and 43, a space and D. The special forms are tested first, so the switch sees only
// plain sequences.
void CtermModel::Csi(std::string_view body) {
  const char final = body.back();
  std::string_view params = body.substr(0, body.size() - 1);
  char marker = 0, intermediate = 0;
  if (!params.empty() &&
      (params[0] == '?' || params[0] == '=' || params[0] == '<' || params[0] == '>')) {
    marker = params[0];
    params.remove_prefix(1);
  }
  if (!params.empty() && params.back() >= 0x20 && params.back() <= 0x2F) {
    intermediate = params.back();
    params.remove_suffix(1);
  }
  const std::vector<int> p = Params(params);
  const int n = Param(p, 0, 1);
  auto clampRow = [](int r) { return std::clamp(r, 0, Rows - 1); };
  auto clampColumn = [](int c) { return std::clamp(c, 0, Columns - 1); };
  // Only the space tells this font selection from cursor left, which also ends in D.
  if (marker == 0 && intermediate == ' ' && final == 'D') {
    const int which = Param(p, 0, 0), slot = Param(p, 1, 0);
    if (which == 0 && (slot == 0 || fonts_.count(slot) != 0))
      font_ = slot;
    else
      Unknown("font " + std::to_string(which) + ";" + std::to_string(slot));
    return;
  }
  if (marker == '?' && (final == 'h' || final == 'l')) {
    const bool on = final == 'h';
    for (int mode : p) {
      if (mode == 7)
        wrap_ = on;
      else if (mode == 25)
        cursorVisible_ = on;
      else if (mode == 33)
        ice_ = on;
      else if (mode == 35)
        noBlink_ = on;
      else
        Unknown("mode ?" + std::to_string(mode));
    }
    return;
  }
  if (marker == '=' && (final == 'h' || final == 'l') && Param(p, 0, 0) == 255) {
    doorway_ = final == 'h';
    return;
  }
  // The session's questions: CTerm answers some and takes the rest as nothing it draws.
  if (final == 'c' || final == 'u' || final == 'S' || (final == 'p' && intermediate == '$') ||
      (final == 't' && marker == 0 && p.size() == 1)) {
    return;
  }
  if (marker != 0 || intermediate != 0) {
    Unknown(std::string("CSI ") + std::string(body));
    return;
  }
  switch (final) {
    case 'm':
      Sgr(p);
      return;
    case 'H':
    case 'f':
      // Positions count from 1 on the wire and from 0 here; an explicit 0 clamps to the first row
      // or column.
      row_ = clampRow(Param(p, 0, 1) - 1);
      column_ = clampColumn(Param(p, 1, 1) - 1);
      return;
    case 'A':
      row_ = clampRow(row_ - n);
      return;
    case 'B':
      row_ = clampRow(row_ + n);
      return;
    case 'C':
      column_ = clampColumn(column_ + n);
      return;
    case 'D':
      column_ = clampColumn(column_ - n);
      return;
    case 'G':
      column_ = clampColumn(n - 1);
      return;
    case 'd':
      row_ = clampRow(n - 1);
      return;
    case 'J': {
      const int mode = Param(p, 0, 0);
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
          const bool after = r > row_ || (r == row_ && c >= column_);
          if (mode == 2 || (mode == 0 && after) || (mode == 1 && !after)) Blank(cells_[r][c]);
        }
      // As a number of BBS programs expect, CTerm's ED 2 homes the cursor.
      if (mode == 2) row_ = column_ = 0;
      return;
    }
    case 'K': {
      const int mode = Param(p, 0, 0);
      for (int c = 0; c < Columns; ++c)
        if (mode == 2 || (mode == 0 && c >= column_) || (mode == 1 && c <= column_))
          Blank(cells_[row_][c]);
      return;
    }
    case 'X':
      for (int c = column_; c < std::min(Columns, column_ + n); ++c) Blank(cells_[row_][c]);
      return;
    case 'P': {
      auto& line = cells_[row_];
      // At column 70 with n = 2, columns 70-77 take what was in 72-79.
      const int count = std::min(n, Columns - column_);
      for (int c = column_; c + count < Columns; ++c) line[c] = line[c + count];
      // SyncTERM clears the line from one column left of what it emptied: the cell the shift
      // brought next to the last is blanked as well.
      for (int c = std::max(0, Columns - count - 1); c < Columns; ++c) Blank(line[c]);
      return;
    }
    case '@': {
      auto& line = cells_[row_];
      // Runs from the right so that each cell is read before it is overwritten.
      for (int c = Columns - 1; c >= column_; --c)
        if (c - n >= column_)
          line[c] = line[c - n];
        else
          Blank(line[c]);
      return;
    }
    case 'L':
      if (row_ < top_ || row_ > bottom_) return;
      for (int k = 0; k < n; ++k) {
        // Copies from the bottom up for the same reason; rows outside the margins do not move.
        for (int r = bottom_; r > row_; --r) cells_[r] = cells_[r - 1];
        for (Cell& c : cells_[row_]) Blank(c);
      }
      return;
    case 'M':
      if (row_ < top_ || row_ > bottom_) return;
      // Deleting lines is a scroll that starts at the cursor's row, so it also adds to scrolled_;
      // inserting lines does not.
      for (int k = 0; k < n; ++k) ScrollUp(row_, bottom_);
      return;
    case 'r':
      // Without numbers the region becomes the whole screen. The cursor goes home either way.
      top_ = clampRow(Param(p, 0, 1) - 1);
      bottom_ = clampRow(Param(p, 1, Rows) - 1);
      row_ = column_ = 0;
      return;
    case 'n':
      return;
    default:
      Unknown(std::string("CSI ") + std::string(body));
  }
}

// Loads a font sent as slot, colon and base64. Each rejected load adds to badFonts_ and leaves the
// slot's former glyphs in place.
void CtermModel::Dcs(std::string_view body) {
  constexpr std::string_view Prefix = "CTerm:Font:";
  if (!body.starts_with(Prefix)) {
    Unknown("DCS " + std::string(body.substr(0, 20)));
    return;
  }
  for (char c : body)
    if (!((c >= 0x08 && c <= 0x0D) || (c >= 0x20 && c <= 0x7E))) {
      ++badFonts_;
      return;
    }
  body.remove_prefix(Prefix.size());
  const size_t colon = body.find(':');
  if (colon == std::string_view::npos) {
    ++badFonts_;
    return;
  }
  // An empty slot number gives -1, which the range check below rejects.
  const int slot = Params(body.substr(0, colon))[0];
  const std::vector<uint8_t> glyphs = DecodeBase64(std::string(body.substr(colon + 1)));
  if (slot < 46 || slot > 255 || glyphs.size() != 4096) {
    ++badFonts_;
    return;
  }
  // A slot loaded again redraws what shows in it: the cells keep their slot, not a copy.
  fonts_[slot] = glyphs;
}

void CtermModel::Osc(std::string_view body) {
  // Cutting at the first colon keeps the colour's hex digits out of the numbers:
  // "4;1;rgb:aa/00/00" gives 4, 1, -1.
  const std::vector<int> p = Params(body.substr(0, body.find(":")));
  if (body == "104") {
    // Clearing the flags is enough, since Colour reads palette_ only where one is set.
    paletteSet_.fill(false);
    return;
  }
  if (body.starts_with("104;")) {
    for (size_t i = 1; i < p.size(); ++i)
      if (p[i] >= 0 && p[i] < 16)
        paletteSet_[static_cast<size_t>(p[i])] = false;
      else
        Unknown("OSC 104 entry " + std::to_string(p[i]));
    return;
  }
  // OSC 4 ; n ; rgb:rr/gg/bb, two hex digits a channel as the encoder sends them.
  const size_t rgb = body.find(";rgb:");
  unsigned r = 0, g = 0, b = 0;
  // Catches leftover text: "f/00/00x" has the right length, but its x is read here and makes
  // sscanf return 4, not 3.
  char tail = 0;
  if (!body.starts_with("4;") || rgb == std::string_view::npos || p.size() < 2 || p[1] < 0 ||
      p[1] > 15 || body.size() != rgb + 13 ||
      std::sscanf(std::string(body.substr(rgb + 5)).c_str(), "%2x/%2x/%2x%c", &r, &g, &b, &tail) !=
          3) {
    Unknown("OSC " + std::string(body));
    return;
  }
  // Cells store colour numbers, so text already on screen changes colour too.
  const size_t entry = static_cast<size_t>(p[1]);
  paletteSet_[entry] = true;
  palette_[entry] =
      render::Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

}  // namespace terminal_fixtures

#include "common/terminal_text/frame_encoder.h"

#include <algorithm>
#include <cstring>

#include "common/terminal_text/cp437_unicode.h"

namespace terminal {

namespace {

constexpr int GlyphOf(FrameEncoder::Key key) {
  return static_cast<int>(key & 0xFF);
}
constexpr int FgOf(FrameEncoder::Key key) {
  return static_cast<int>((key >> 8) & 15);
}
constexpr int BgOf(FrameEncoder::Key key) {
  return static_cast<int>((key >> 12) & 15);
}
constexpr bool BlinkOf(FrameEncoder::Key key) {
  return ((key >> 16) & 1) != 0;
}

// The styles of a monochrome glyph, in the foreground field; reverse is the background's.
constexpr int PlainStyle = 0, DimStyle = 1, BoldStyle = 2;
constexpr bool BlankKey(FrameEncoder::Key key) {
  return GlyphOf(key) == 0x20;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

// CSI n <final>, the count left out where it is 1.
void AppendCountSequence(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

int NumberLength(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

int CountSequenceLength(int n) {
  return 3 + (n != 1 ? NumberLength(n) : 0);
}

int CupLength(int row, int column) {
  if (row == 0 && column == 0) return 3;
  if (column == 0) return 3 + NumberLength(row + 1);
  return 4 + NumberLength(row + 1) + NumberLength(column + 1);
}

void AppendCup(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 0 || column != 0) AppendNumber(out, row + 1);
  if (column != 0) {
    out += ';';
    AppendNumber(out, column + 1);
  }
  out += 'H';
}

}  // namespace

FrameEncoder::FrameEncoder(const EncoderTraits& traits) : traits_(traits) {
  for (int code = 0; code < 256; ++code) blank_[code] = IsBlankGlyph(static_cast<uint8_t>(code));
  MakeGlyphs();
  MakeColours();
  Invalidate();
}

void FrameEncoder::SetTraits(const EncoderTraits& traits) {
  traits_ = traits;
  MakeGlyphs();
  MakeColours();
  Invalidate();
}

void FrameEncoder::MakeColours() {
  // CTerm's SGR colours are its palette entries, which the CTerm screen sets to the VGA's.
  colours_ = ColoursFor(traits_.depth, traits_.cterm ? render::DefaultPalette() : palette_);
  // How light each colour looks (Rec. 709 luma), for the monochrome styles.
  for (int i = 0; i < 16; ++i) {
    const Rgb c = palette_[i];
    greyLevel_[i] = (2126 * c.r + 7152 * c.g + 722 * c.b) / 2550;
  }
}

void FrameEncoder::SetLook(const render::Palette& palette, bool blink) {
  if (blink != lookBlink_) {
    // Every cell's key and CTerm's meaning of SGR 5 change with the bit.
    lookBlink_ = blink;
    palette_ = palette;
    MakeColours();
    Invalidate();
    return;
  }
  if (palette == palette_) return;
  const TerminalColours was = colours_;
  palette_ = palette;
  MakeColours();
  // The keys hold colour numbers; without colours they hold the styles, made anew.
  pageKnown_ = false;
  if (traits_.monochrome) return;
  std::array<bool, 16> fgChanged{}, bgChanged{};
  for (int i = 0; i < 16; ++i) {
    const bool rgb = traits_.depth == ColourDepth::Direct24 && !(was.rgb[i] == colours_.rgb[i]);
    fgChanged[i] = rgb || was.fg[i] != colours_.fg[i];
    bgChanged[i] = rgb || was.bg[i] != colours_.bg[i];
  }
  for (Row& row : state_.shown)
    for (Key& key : row)
      if (key != Unknown && (bgChanged[BgOf(key)] || (!BlankKey(key) && fgChanged[FgOf(key)])))
        key = Unknown;
  Pen& pen = state_.pen;
  if (pen.known &&
      ((pen.fg >= 0 && fgChanged[pen.fg & 15]) || (pen.bg >= 0 && bgChanged[pen.bg & 15])))
    pen.known = false;
}

void FrameEncoder::SetBlankGlyphs(const std::array<bool, 256>& blank) {
  blank_ = blank;
  Invalidate();
}

void FrameEncoder::MakeGlyphs() {
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs_[code];
    if (traits_.cterm) {
      // CTerm acts on NUL, BEL, BS, HT, LF, FF, CR and ESC, and draws the other controls;
      // behind a NUL every one of them is drawn.
      const bool control = code < 0x20 || code == 0x7F;
      g.length = 0;
      if (control) g.bytes[g.length++] = 0;
      g.bytes[g.length++] = static_cast<char>(code);
      g.lineDrawing = false;
    } else if (traits_.directToFont) {
      const int point = 0xF000 + code;
      g.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
      g.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      g.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
      g.length = 3;
      g.lineDrawing = false;
    } else if (traits_.utf8) {
      const std::string_view utf8 = Cp437Utf8(static_cast<uint8_t>(code));
      std::memcpy(g.bytes, utf8.data(), utf8.size());
      g.length = static_cast<uint8_t>(utf8.size());
      g.lineDrawing = false;
    } else {
      const SevenBitGlyph seven = SevenBitForm(static_cast<uint8_t>(code), traits_.lineDrawing);
      g.bytes[0] = seven.byte;
      g.length = 1;
      g.lineDrawing = seven.lineDrawing;
    }
  }
}

FrameEncoder::Pen FrameEncoder::ResetPen() const {
  Pen pen;
  pen.known = true;
  if (traits_.monochrome) pen.fg = pen.bg = 0;
  // CTerm's SGR 0 is light grey on black.
  if (traits_.cterm) {
    pen.fg = 7;
    pen.bg = 0;
  }
  return pen;
}

void FrameEncoder::DefaultBackground(Pen& pen, std::string& out) const {
  const int bg = ResetPen().bg;
  if (pen.known && pen.bg == bg) return;
  // CTerm's SGR 49 keeps a bright background: only SGR 0 is sure.
  if (!pen.known || traits_.cterm) {
    const int lineDrawing = pen.lineDrawing;
    out += "\x1b[0m";
    pen = ResetPen();
    pen.lineDrawing = lineDrawing;
    return;
  }
  out += traits_.monochrome ? "\x1b[27m" : "\x1b[49m";
  pen.bg = bg;
}

void FrameEncoder::SetTerminalSize(int columns, int rows) {
  termColumns_ = std::max(columns, 1);
  termRows_ = std::max(rows, 1);
  visibleColumns_ = std::min(termColumns_, Mode3Columns);
  visibleRows_ = std::min(termRows_, Mode3Rows);
  Invalidate();
}

void FrameEncoder::Invalidate() {
  redraw_ = true;
  pageKnown_ = false;
  visibility_ = Visibility::Unknown;
  state_.pen = Pen{};
  state_.cursor = Cursor{};
  for (Row& row : state_.shown) row.fill(Unknown);
}

bool FrameEncoder::SameTerminal(const FrameEncoder& other) const {
  const FrameEncoder& o = other;
  return traits_ == o.traits_ && blank_ == o.blank_ && palette_ == o.palette_ &&
         lookBlink_ == o.lookBlink_ && termColumns_ == o.termColumns_ && termRows_ == o.termRows_ &&
         visibleColumns_ == o.visibleColumns_ && visibleRows_ == o.visibleRows_ &&
         redraw_ == o.redraw_ && visibility_ == o.visibility_ && state_.pen == o.state_.pen &&
         state_.cursor == o.state_.cursor && state_.shown == o.state_.shown &&
         pageKnown_ == o.pageKnown_ && (!pageKnown_ || lastPage_ == o.lastPage_);
}

FrameEncoder::Key FrameEncoder::CellKey(uint8_t character, uint8_t attribute) const {
  int fg = attribute & 15, bg = (attribute >> 4) & (Ice() ? 15 : 7);
  bool blank = blank_[character];
  // Without the block characters a block is a space in its colour (a half block too: the
  // drawn half wins).
  if (!traits_.utf8 && !traits_.cterm && IsBlockGlyph(character)) {
    blank = true;
    bg = fg;
  }
  if (traits_.monochrome) {
    // Light paper is reverse video; on dark paper the ink's lightness is dim, plain or bold.
    // Ink as light as its paper does not show.
    const int paper = greyLevel_[bg], ink = greyLevel_[fg];
    if (ink - paper < 100 && paper - ink < 100) blank = true;
    const bool reverse = paper >= 500;
    fg = reverse ? PlainStyle : ink >= 750 ? BoldStyle : ink < 400 ? DimStyle : PlainStyle;
    bg = reverse ? 1 : 0;
  }
  if (blank) return 0x20 | static_cast<Key>(bg) << 12;
  const Key blink = traits_.blink && !Ice() ? static_cast<Key>(attribute >> 7) << 16 : 0;
  return character | static_cast<Key>(fg) << 8 | static_cast<Key>(bg) << 12 | blink;
}

void FrameEncoder::SetPen(Pen& pen, Key key, std::string& out) const {
  if (traits_.monochrome)
    SetStyle(pen, key, out);
  else if (traits_.cterm)
    SetCtermColours(pen, key, out);
  else
    SetColours(pen, key, out);
  if (traits_.utf8 || traits_.cterm || BlankKey(key)) return;
  // A space is a space in either character set.
  const int lineDrawing = glyphs_[GlyphOf(key)].lineDrawing ? 1 : 0;
  if (pen.lineDrawing == lineDrawing) return;
  out += lineDrawing ? traits_.lineDrawing.enter : traits_.lineDrawing.exit;
  pen.lineDrawing = lineDrawing;
}

void FrameEncoder::SetColours(Pen& pen, Key key, std::string& out) const {
  const bool blank = BlankKey(key);
  const int fg = FgOf(key), bg = BgOf(key);
  const bool blink = BlinkOf(key);
  const size_t start = out.size();
  out += "\x1b[";
  const size_t first = out.size();
  auto separate = [&] {
    if (out.size() > first) out += ';';
  };
  if (!pen.known) {
    // Reset whatever the terminal had: bold, reverse and the rest are never set here.
    out += '0';
    const int lineDrawing = pen.lineDrawing;
    pen = ResetPen();
    pen.lineDrawing = lineDrawing;
  }
  // A blank shows neither its foreground nor its blinking.
  if (!blank && fg != pen.fg) {
    if (traits_.depth == ColourDepth::LinuxConsole) {
      // The bright half of the foregrounds is the console's intensity attribute.
      const bool bright = (colours_.fg[fg] & 8) != 0;
      const bool wasBright = pen.fg >= 0 && (colours_.fg[pen.fg & 15] & 8) != 0;
      if (bright != wasBright) {
        separate();
        out += bright ? "1" : "22";
      }
    }
    separate();
    AppendColourParameters(out, traits_.depth, false, fg, colours_);
    pen.fg = fg;
  }
  if (bg != pen.bg) {
    separate();
    AppendColourParameters(out, traits_.depth, true, bg, colours_);
    pen.bg = bg;
  }
  if (!blank && blink != pen.blink) {
    separate();
    out += blink ? "5" : "25";
    pen.blink = blink;
  }
  if (out.size() == first)
    out.resize(start);
  else
    out += 'm';
}

void FrameEncoder::SetCtermColours(Pen& pen, Key key, std::string& out) const {
  const bool blank = BlankKey(key);
  const bool ice = Ice();
  const int fg = FgOf(key), bg = BgOf(key);
  // CTerm's two sticky bits: the intensity (the foreground's bright half) and the blink bit
  // (blinking, or with iCE colours the background's bright half). A blank shows neither
  // its foreground nor its blinking.
  const bool bold = !blank && (fg & 8) != 0;
  const bool blinkBit = ice ? (bg & 8) != 0 : !blank && BlinkOf(key);
  const bool penBold = pen.known && (pen.fg & 8) != 0;
  const bool penBlinkBit = pen.known && (ice ? (pen.bg & 8) != 0 : pen.blink);
  const bool dropBold = penBold && !blank && !bold;
  const bool dropBlink = penBlinkBit && !blinkBit && (ice || !blank);
  const size_t start = out.size();
  out += "[";
  const size_t first = out.size();
  auto separate = [&] {
    if (out.size() > first) out += ';';
  };
  if (!pen.known || dropBold || dropBlink) {
    out += '0';
    pen = ResetPen();
  }
  if (bold && (pen.fg & 8) == 0) {
    separate();
    out += '1';
    pen.fg |= 8;
  }
  if (!blank && (fg & 7) != (pen.fg & 7)) {
    separate();
    AppendNumber(out, 30 + AnsiColour(fg & 7));
    pen.fg = (pen.fg & 8) | (fg & 7);
  }
  if (blinkBit && !(ice ? (pen.bg & 8) != 0 : pen.blink)) {
    separate();
    out += '5';
    if (ice)
      pen.bg |= 8;
    else
      pen.blink = true;
  }
  if ((bg & 7) != (pen.bg & 7)) {
    separate();
    AppendNumber(out, 40 + AnsiColour(bg & 7));
    pen.bg = (pen.bg & 8) | (bg & 7);
  }
  if (out.size() == first)
    out.resize(start);
  else
    out += 'm';
}

void FrameEncoder::SetStyle(Pen& pen, Key key, std::string& out) const {
  const bool blank = BlankKey(key);
  const int style = FgOf(key), reverse = BgOf(key);
  const bool blink = BlinkOf(key);
  // A blank shows only whether it is reversed.
  if (pen.known && reverse == pen.bg && (blank || (style == pen.fg && blink == pen.blink))) return;
  // Bold and dim have one way off for both (22), so every change starts afresh.
  const int lineDrawing = pen.lineDrawing;
  pen = ResetPen();
  pen.lineDrawing = lineDrawing;
  out += "\x1b[0";
  if (!blank && style == BoldStyle) out += ";1";
  if (!blank && style == DimStyle) out += ";2";
  if (reverse) out += ";7";
  if (!blank && blink) out += ";5";
  out += 'm';
  if (!blank) {
    pen.fg = style;
    pen.blink = blink;
  }
  pen.bg = reverse;
}

void FrameEncoder::MoveTo(Cursor& cursor, int row, int column, std::string& out) const {
  if (cursor.known && !cursor.wrapPending && cursor.row == row && cursor.column == column) return;
  // The cheapest of the moves that are exact from where the cursor stands. A pending wrap
  // leaves the column at the last one for the vertical moves and means nothing to the
  // absolute ones; the relative horizontal moves are not trusted from there.
  enum Kind { Cup, Cha, Cr, Cuf, Cub, Vertical, CrVertical } best = Cup;
  int bestLength = CupLength(row, column);
  auto consider = [&](Kind kind, int length) {
    if (length < bestLength) {
      best = kind;
      bestLength = length;
    }
  };
  if (cursor.known) {
    const int rows = row - cursor.row;
    const int verticalLength = CountSequenceLength(rows < 0 ? -rows : rows);
    if (rows == 0) {
      if (column == 0) consider(Cr, 1);
      consider(Cha, 3 + NumberLength(column + 1));
      if (!cursor.wrapPending && column > cursor.column)
        consider(Cuf, CountSequenceLength(column - cursor.column));
      if (!cursor.wrapPending && column < cursor.column)
        consider(Cub, CountSequenceLength(cursor.column - column));
    } else {
      if (column == cursor.column) consider(Vertical, verticalLength);
      if (column == 0) consider(CrVertical, 1 + verticalLength);
    }
  }
  switch (best) {
    case Cup:
      AppendCup(out, row, column);
      break;
    case Cha:
      out += "\x1b[";
      AppendNumber(out, column + 1);
      out += 'G';
      break;
    case Cr:
      out += '\r';
      break;
    case Cuf:
      AppendCountSequence(out, column - cursor.column, 'C');
      break;
    case Cub:
      AppendCountSequence(out, cursor.column - column, 'D');
      break;
    case CrVertical:
      out += '\r';
      [[fallthrough]];
    case Vertical: {
      const int rows = row - cursor.row;
      AppendCountSequence(out, rows < 0 ? -rows : rows, rows < 0 ? 'A' : 'B');
      break;
    }
  }
  cursor = Cursor{row, column, true, false};
}

void FrameEncoder::WriteCell(Row& have, Pen& pen, Cursor& cursor, int row, int column,
                             std::string& out) const {
  const Key key = target_[row][column];
  SetPen(pen, key, out);
  out += GlyphBytes(static_cast<uint8_t>(GlyphOf(key)));
  have[column] = key;
  if (column + 1 >= termColumns_) {
    cursor.column = termColumns_ - 1;
    cursor.wrapPending = true;
  } else {
    cursor.column = column + 1;
  }
}

void FrameEncoder::WriteRow(Row& have, Pen& penNow, Cursor& cur, int row, std::string& out) const {
  const Row& want = target_[row];
  for (int c = 0; c < visibleColumns_; ++c) {
    if (want[c] == have[c]) continue;
    // A short run of unchanged cells may cost less written again than stepped over.
    bool bridged = false;
    if (cur.known && !cur.wrapPending && cur.row == row && cur.column < c && c - cur.column <= 8) {
      trial_.clear();
      std::string& move = moveTrial_;
      move.clear();
      Cursor probe = cur;
      MoveTo(probe, row, c, move);
      Pen pen = penNow;
      size_t length = 0;
      for (int k = cur.column; k < c && length <= move.size(); ++k) {
        const size_t before = trial_.size();
        SetPen(pen, want[k], trial_);
        length += trial_.size() - before + glyphs_[GlyphOf(want[k])].length;
      }
      if (length <= move.size()) {
        for (int k = cur.column; k < c; ++k) WriteCell(have, penNow, cur, row, k, out);
        bridged = true;
      }
    }
    if (!bridged) MoveTo(cur, row, c, out);
    WriteCell(have, penNow, cur, row, c, out);
  }
}

bool FrameEncoder::ShiftPays(const State& s, int row) const {
  const Row& want = target_[row];
  const Row& have = s.shown[row];
  int shifted = 0, direct = 0;
  for (int c = 0; c < visibleColumns_; ++c) {
    direct += want[c] == have[c];
    if (c + 1 < visibleColumns_) shifted += want[c] == have[c + 1];
  }
  if (shifted <= direct) return false;
  // Measure both: the row written as it is, and the shift followed by what is left, each
  // from a cursor that has to come to the row first.
  Row plain = have, moved = have;
  Pen plainPen = s.pen, movedPen = s.pen;
  Cursor plainCursor{}, movedCursor{};
  std::string& a = plainTrial_;
  std::string& b = shiftTrial_;
  a.clear();
  b.clear();
  WriteRow(plain, plainPen, plainCursor, row, a);
  ApplyRowShift(moved, movedPen, movedCursor, row, b);
  WriteRow(moved, movedPen, movedCursor, row, b);
  return b.size() < a.size();
}

void FrameEncoder::ApplyRowShift(Row& have, Pen& pen, Cursor& cursor, int row,
                                 std::string& out) const {
  MoveTo(cursor, row, 0, out);
  // The blank that comes in at the terminal's right edge takes the current background on
  // most terminals; beyond column 80 it must be the default one, like the rest there.
  if (termColumns_ > Mode3Columns) DefaultBackground(pen, out);
  out += "\x1b[P";
  std::memmove(&have[0], &have[1], sizeof(Key) * static_cast<size_t>(visibleColumns_ - 1));
  have[visibleColumns_ - 1] = Unknown;
  if (traits_.shiftLosesNextToLast && termColumns_ - 2 < visibleColumns_ && termColumns_ >= 2)
    have[termColumns_ - 2] = Unknown;
}

int FrameEncoder::FirstChangedRow(const State& s) const {
  for (int r = 0; r < visibleRows_; ++r)
    if (std::memcmp(&target_[r][0], &s.shown[r][0], sizeof(Key) * visibleColumns_) != 0) return r;
  return -1;
}

bool FrameEncoder::InsertLineCandidate(const State& s, int& row) const {
  const int first = FirstChangedRow(s);
  if (first < 0 || first + 1 >= visibleRows_) return false;
  // The row that was at `first` now stands one lower.
  if (std::memcmp(&target_[first + 1][0], &s.shown[first][0], sizeof(Key) * visibleColumns_) != 0)
    return false;
  row = first;
  return true;
}

void FrameEncoder::ApplyInsertLine(State& s, int row, std::string& out) const {
  // An insert-line pushes the rows below down to the bottom margin: with more rows than the
  // PC's the margin must be row 25, or the bottom PC row would be pushed into view.
  const bool margin = termRows_ > Mode3Rows;
  if (margin) {
    out += "\x1b[1;25r";
    s.cursor = Cursor{0, 0, true, false};
  }
  MoveTo(s.cursor, row, 0, out);
  // The new row is blank in the current background on terminals that erase that way. The
  // wipe's new rows are uniform blanks: drawing in their background saves rewriting them.
  const Row& want = target_[row];
  bool uniform = BlankKey(want[0]);
  for (int c = 1; c < visibleColumns_ && uniform; ++c) uniform = want[c] == want[0];
  Key filled = DefaultBlank();
  if (termColumns_ > Mode3Columns || !traits_.bce || !uniform) {
    DefaultBackground(s.pen, out);
  } else {
    SetPen(s.pen, want[0], out);
    filled = want[0];
  }
  out += "\x1b[L";
  for (int r = visibleRows_ - 1; r > row; --r) s.shown[r] = s.shown[r - 1];
  s.shown[row].fill(filled);
  if (margin) {
    out += "\x1b[r";
    s.cursor = Cursor{0, 0, true, false};
  }
}

void FrameEncoder::EncodeCells(State& s, std::string& out, bool insertLine) const {
  int insertRow = 0;
  if (insertLine && InsertLineCandidate(s, insertRow)) ApplyInsertLine(s, insertRow, out);
  // Most rows of a frame are as shown: one comparison each passes them by.
  bool changed[Mode3Rows] = {};
  for (int r = 0; r < visibleRows_; ++r)
    changed[r] = std::memcmp(&target_[r][0], &s.shown[r][0], sizeof(Key) * visibleColumns_) != 0;
  if (traits_.horizontalShift && visibleColumns_ >= 2) {
    bool shift[Mode3Rows] = {};
    for (int r = 0; r < visibleRows_; ++r) shift[r] = changed[r] && ShiftPays(s, r);
    for (int r = 0; r < visibleRows_; ++r)
      if (shift[r]) ApplyRowShift(s.shown[r], s.pen, s.cursor, r, out);
  }
  for (int r = 0; r < visibleRows_; ++r)
    if (changed[r]) WriteRow(s.shown[r], s.pen, s.cursor, r, out);
}

void FrameEncoder::Encode(const uint8_t* page, const ScreenCursor& cursor, std::string& out) {
  // A frame changes a few rows of the page: the others keep their keys from the last one.
  constexpr size_t RowBytes = 2 * Mode3Columns;
  for (int r = 0; r < visibleRows_; ++r) {
    const uint8_t* row = page + r * RowBytes;
    if (pageKnown_ && std::memcmp(row, &lastPage_[r * RowBytes], RowBytes) == 0) continue;
    for (int c = 0; c < visibleColumns_; ++c) target_[r][c] = CellKey(row[2 * c], row[2 * c + 1]);
  }
  std::memcpy(lastPage_.data(), page, lastPage_.size());
  pageKnown_ = true;

  body_.clear();
  if (redraw_) {
    // Default colours everywhere, beyond the PC's 80x25 too; inside it every cell follows.
    body_ += "\x1b[0m\x1b[2J";
    const int lineDrawing = state_.pen.lineDrawing;
    state_.pen = ResetPen();
    state_.pen.lineDrawing = lineDrawing;
    for (Row& row : state_.shown) row.fill(DefaultBlank());
    redraw_ = false;
  }

  int insertRow = 0;
  if (traits_.verticalShift && InsertLineCandidate(state_, insertRow)) {
    // Measured, not guessed: the frame both ways, the shorter kept.
    State withInsert = state_;
    std::string inserted;
    EncodeCells(withInsert, inserted, true);
    const size_t plainStart = body_.size();
    State plain = state_;
    EncodeCells(plain, body_, false);
    if (inserted.size() < body_.size() - plainStart) {
      body_.resize(plainStart);
      body_ += inserted;
      state_ = withInsert;
    } else {
      state_ = plain;
    }
  } else {
    EncodeCells(state_, body_, false);
  }

  const bool show = cursor.visible && cursor.row >= 0 && cursor.row < visibleRows_ &&
                    cursor.column >= 0 && cursor.column < visibleColumns_;
  std::string head;
  // A visible cursor would run along with the drawing.
  if (!body_.empty() && visibility_ == Visibility::Shown) {
    head = "\x1b[?25l";
    visibility_ = Visibility::Hidden;
  }
  if (show) {
    MoveTo(state_.cursor, cursor.row, cursor.column, body_);
    if (visibility_ != Visibility::Shown) {
      body_ += "\x1b[?25h";
      visibility_ = Visibility::Shown;
    }
  } else if (visibility_ != Visibility::Hidden) {
    body_ += "\x1b[?25l";
    visibility_ = Visibility::Hidden;
  }
  if (body_.empty()) return;
  if (traits_.sync) out += "\x1b[?2026h";
  out += head;
  out += body_;
  if (traits_.sync) out += "\x1b[?2026l";
}

}  // namespace terminal

// Brings a terminal from the frame it shows to the next one with as few bytes as it can:
// only changed cells, attribute changes and cursor moves only where needed, a row moved one
// cell to the left as a delete-character, rows moved one row down as an insert-line, each
// used only where it is safe and where it is the cheaper encoding of that frame.
//
// The terminal shows the PC's 80x25 cells in its top-left corner. What lies right of column
// 80 or below row 25 is kept blank in the terminal's default colours: the erases here are
// made with the default background where they reach there, so that a delete-character or an
// insert-line only ever pulls such blanks into view.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/terminal_text/colour_model.h"
#include "common/terminal_text/seven_bit_glyphs.h"
#include "platform/vga_mode3.h"

namespace terminal {

struct EncoderTraits {
  ColourDepth depth = ColourDepth::Direct24;
  bool blink = true;  // the terminal shows SGR 5
  bool bce = true;    // erases fill with the current background
  bool sync = false;  // wrap frames in synchronized output (mode 2026)
  bool horizontalShift = true;
  // The delete-character blanks one cell more than it deletes at the right edge: the one the
  // shift brought into the column before the last (SyncTERM 1.10a's CTerm does so).
  bool shiftLosesNextToLast = false;
  bool verticalShift = true;
  // The glyphs as UTF-8, or in 7-bit bytes only (the locale's character set is another):
  // ASCII, the line-drawing set, and the blocks as spaces in their colour.
  bool utf8 = true;
  LineDrawing lineDrawing;
  // No colours (NO_COLOR): the terminal's own two, with bold, dim and reverse for the shades
  // of grey.
  bool monochrome = false;
  // Glyphs as U+F000 + their number, which the Linux console draws straight from the loaded
  // font whatever its Unicode map (before utf8 and its Unicode characters of code page 437).
  bool directToFont = false;
  // CTerm (SyncTERM's terminal): every glyph as its code page 437 byte, the control codes
  // behind a NUL (DoorWay mode's literal, CSI = 255 h) so that they are drawn; 16 colours
  // with its sticky intensity and blink bits (SGR 1 and 5 hold until SGR 0), which every
  // pen change that drops one starts afresh for.
  bool cterm = false;
  // iCE colours whatever the VGA's blink bit: attribute bit 7 is the bright half of the
  // background, not blink (CTerm's CSI ? 33 h turns SGR 5 into exactly that).
  bool iceColours = false;

  bool operator==(const EncoderTraits&) const = default;
};

// Where the terminal's cursor should stand and whether it shows.
struct ScreenCursor {
  int row = 0, column = 0;
  bool visible = false;
};

class FrameEncoder {
 public:
  using Key = uint32_t;  // a cell as the terminal shows it; Unknown matches no cell

  explicit FrameEncoder(const EncoderTraits& traits);

  const EncoderTraits& traits() const { return traits_; }
  void SetTraits(const EncoderTraits& traits);
  // Also forgets what the terminal shows: the next frame is drawn in full.
  void SetTerminalSize(int columns, int rows);
  // The terminal's contents, modes and cursor are unknown (after a stop, for instance).
  void Invalidate();
  // The colours the VGA shows now (the DAC through the attribute controller's map) and its
  // blink bit; with the bit off attribute bit 7 is the bright half of the background. A
  // change of colours writes again the cells whose colour the terminal shows otherwise; a
  // change of the bit, every cell. CTerm's colours are its palette's, which its screen sets.
  void SetLook(const render::Palette& palette, bool blink);
  // `other` believes the terminal is as this one does (its cells, pen, cursor, modes) and
  // encodes for the same traits: the same frames from here give the same bytes.
  bool SameTerminal(const FrameEncoder& other) const;

  // Appends to `out` what turns the terminal's picture into `page` (80x25 cells of
  // character and attribute, 4000 bytes) with the cursor as given. Nothing when nothing
  // changed.
  void Encode(const uint8_t* page, const ScreenCursor& cursor, std::string& out);

  // The key of a cell: blanks carry only their background, and the blink bit only where the
  // terminal can blink. Without colours the colour fields carry the style instead.
  Key CellKey(uint8_t character, uint8_t attribute) const;
  // The glyphs that draw nothing but the background in the character set the terminal shows
  // (00h, 20h and FFh unless told): a space serves for them. Forgets what the terminal shows.
  void SetBlankGlyphs(const std::array<bool, 256>& blank);
  // The bytes that show a cell's glyph.
  std::string_view GlyphBytes(uint8_t glyph) const {
    return std::string_view(glyphs_[glyph].bytes, glyphs_[glyph].length);
  }

 private:
  static constexpr Key Unknown = 0xFFFFFFFFu;
  using Row = std::array<Key, Mode3Columns>;

  struct Pen {
    int fg = -1, bg = -1;  // VGA colour index, -1 the terminal's default; or the style
    bool blink = false;
    bool known = false;
    int lineDrawing = -1;  // the character set in force: 1 line drawing, 0 not, -1 unknown
    bool operator==(const Pen&) const = default;
  };
  struct Glyph {
    char bytes[3];
    uint8_t length;
    bool lineDrawing;
  };
  struct Cursor {
    int row = 0, column = 0;
    bool known = false;
    // After a glyph in the terminal's last column the cursor waits there to wrap; the next
    // glyph would wrap (and at the bottom, scroll), so a move always comes first.
    bool wrapPending = false;
    bool operator==(const Cursor&) const = default;
  };
  enum class Visibility { Unknown, Shown, Hidden };
  struct State {
    std::array<Row, Mode3Rows> shown;
    Pen pen;
    Cursor cursor;
  };

  void EncodeCells(State& s, std::string& out, bool insertLine) const;
  void ApplyInsertLine(State& s, int row, std::string& out) const;
  void ApplyRowShift(Row& have, Pen& pen, Cursor& cursor, int row, std::string& out) const;
  bool ShiftPays(const State& s, int row) const;
  void WriteRow(Row& have, Pen& pen, Cursor& cursor, int row, std::string& out) const;
  void WriteCell(Row& have, Pen& pen, Cursor& cursor, int row, int column, std::string& out) const;
  void SetPen(Pen& pen, Key key, std::string& out) const;
  void SetColours(Pen& pen, Key key, std::string& out) const;
  void SetStyle(Pen& pen, Key key, std::string& out) const;
  void SetCtermColours(Pen& pen, Key key, std::string& out) const;
  // The pen after SGR 0, and the way to the terminal's default background from any pen.
  Pen ResetPen() const;
  void DefaultBackground(Pen& pen, std::string& out) const;
  // The key of a blank in the terminal's default colours: only without colours is there one.
  Key DefaultBlank() const { return traits_.monochrome ? 0x20 : Unknown; }
  void MakeGlyphs();
  void MakeColours();
  // Attribute bit 7 as the background's bright half.
  bool Ice() const { return traits_.iceColours || !lookBlink_; }
  void MoveTo(Cursor& cursor, int row, int column, std::string& out) const;
  int FirstChangedRow(const State& s) const;
  bool InsertLineCandidate(const State& s, int& row) const;

  EncoderTraits traits_;
  std::array<Glyph, 256> glyphs_{};
  std::array<bool, 256> blank_{};
  std::array<int, 16> greyLevel_{};  // per VGA colour, 0-1000
  render::Palette palette_ = render::DefaultPalette();
  bool lookBlink_ = true;
  TerminalColours colours_{};
  int termColumns_ = Mode3Columns, termRows_ = Mode3Rows;
  int visibleColumns_ = Mode3Columns, visibleRows_ = Mode3Rows;
  bool redraw_ = true;
  Visibility visibility_ = Visibility::Unknown;
  State state_{};
  std::array<Row, Mode3Rows> target_{};
  // The page target_ was made from; unknown after a change of the traits or the size.
  std::array<uint8_t, 2 * Mode3Columns * Mode3Rows> lastPage_{};
  bool pageKnown_ = false;
  std::string body_;
  // Scratch for the trials of WriteRow and ShiftPays, kept to spare an allocation a frame.
  mutable std::string trial_, moveTrial_, plainTrial_, shiftTrial_;
};

}  // namespace terminal

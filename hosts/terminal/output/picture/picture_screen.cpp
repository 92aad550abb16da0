#include "hosts/terminal/output/picture/picture_screen.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "hosts/terminal/output/picture/kitty_output.h"
#include "hosts/terminal/output/picture/sixel_output.h"
#include "render/changed_rows.h"
#include "render/palette.h"

namespace terminal {

namespace {

constexpr int RowBytes = Mode3Columns * 2;

// Which changed rows are the last screen's a cell to the left with a new last cell (the band
// each frame): their dots are already drawn, a cell further right.
class MovedRows {
 public:
  MovedRows(const render::ScreenSnapshot* before, render::Phases beforePhases,
            const render::ScreenSnapshot& after, render::Phases afterPhases)
      : before_(before), after_(after) {
    // Anything that changes how every cell looks, as ChangedRows has it, draws them again.
    sameLook_ = before != nullptr && before->glyphs == after.glyphs &&
                before->palette == after.palette && before->blink == after.blink &&
                before->cellWidth == after.cellWidth;
    if (!sameLook_) return;
    blinkTurned_ = after.blink && beforePhases.text != afterPhases.text;
    if (render::ShowsCursor(before->Text(beforePhases)) && beforePhases.cursor)
      cursorBefore_ = before->cursor.row;
    if (render::ShowsCursor(after.Text(afterPhases)) && afterPhases.cursor)
      cursorAfter_ = after.cursor.row;
  }

  bool ACellLeft(int row) const {
    if (!sameLook_ || row == cursorBefore_ || row == cursorAfter_) return false;
    const uint8_t* was = before_->cells.data() + row * RowBytes;
    const uint8_t* now = after_.cells.data() + row * RowBytes;
    if (std::memcmp(now, was + 2, RowBytes - 2) != 0) return false;
    // A blinking cell moved across a blink turn looks otherwise.
    if (blinkTurned_)
      for (int i = 1; i < RowBytes - 2; i += 2)
        if ((now[i] & 0x80) != 0) return false;
    return true;
  }

 private:
  const render::ScreenSnapshot* before_;
  const render::ScreenSnapshot& after_;
  bool sameLook_ = false, blinkTurned_ = false;
  int cursorBefore_ = -1, cursorAfter_ = -1;
};

// The row's lines a cell to the left, and its last cell drawn alone (a screen one cell wide
// holding it, drawn at the last cell's place).
void MoveACellLeft(const render::TextScreen& text, int row, uint8_t* picture, int dots) {
  const int cell = dots / Mode3Columns;
  uint8_t* lines = picture + static_cast<ptrdiff_t>(row) * render::GlyphRows * dots;
  for (int y = 0; y < render::GlyphRows; ++y)
    std::memmove(lines + y * dots, lines + y * dots + cell, static_cast<size_t>(dots - cell));
  uint8_t column[Mode3Rows * 2] = {};
  std::memcpy(column + row * 2, text.cells + row * RowBytes + RowBytes - 2, 2);
  render::TextScreen last = text;
  last.cells = column;
  last.columns = 1;
  last.cursor.hidden = true;
  render::RasterizeRows(last, row, 1, picture + (Mode3Columns - 1) * cell, dots);
}

}  // namespace

void PictureScreen::Begin(GraphicsMode mode, const PictureLayout& layout) {
  if (mode == GraphicsMode::Kitty)
    output_ = std::make_unique<KittyOutput>();
  else
    output_ = std::make_unique<SixelOutput>();
  layout_ = layout;
  shown_.assign(Mode3PictureWidth * Mode3PictureHeight, 0);
  drawn_.assign(Mode3PictureWidth * Mode3PictureHeight, 0);
  dots_ = Mode3PictureWidth;
  whole_ = true;
  known_ = false;
}

void PictureScreen::Present(const render::ScreenSnapshot& screen, render::Phases phases,
                            std::string& out) {
  if (!output_) return;
  bool rows[Mode3Rows];
  if (known_)
    render::ChangedRows(last_, lastPhases_, screen, phases, rows);
  else
    std::fill(std::begin(rows), std::end(rows), true);
  // The VGA's cell width where the output scales the picture to its cells; 720 dots else.
  const int dots =
      output_->TakesEightDotCells() ? Mode3Columns * screen.cellWidth : Mode3PictureWidth;
  if (dots != dots_) {
    dots_ = dots;
    output_->SetPictureWidth(dots);
    whole_ = true;
  }
  const render::TextScreen text = screen.Text(phases, dots / Mode3Columns);
  const MovedRows moved(known_ ? &last_ : nullptr, lastPhases_, screen, phases);
  int firstRow = Mode3Rows, lastRow = -1;
  for (int r = 0; r < Mode3Rows; ++r) {
    if (!rows[r]) continue;
    if (moved.ACellLeft(r))
      MoveACellLeft(text, r, drawn_.data(), dots);
    else
      render::RasterizeRows(text, r, 1, drawn_.data(), dots);
    firstRow = std::min(firstRow, r);
    lastRow = r;
  }
  last_ = screen;
  lastPhases_ = phases;
  known_ = true;
  // The show's own colours: a palette output takes them only with a whole picture.
  if (screen.palette != palette_) whole_ = true;
  palette_ = screen.palette;
  if (whole_ || !output_->Showing()) {
    // Default colours, no cursor, nothing of the text output left under or around it.
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    output_->Show(layout_, drawn_.data(), palette_, out);
    whole_ = false;
    shown_ = drawn_;
    return;
  }
  if (lastRow < 0) return;
  const int from = firstRow * render::GlyphRows;
  const ChangedLines changed = CompareLines(shown_.data(), drawn_.data(), from,
                                            (lastRow + 1) * render::GlyphRows - from, dots);
  if (changed.count == 0) return;
  SendChanges(*output_, shown_.data(), drawn_.data(), changed, dots, out);
  const size_t at = static_cast<size_t>(changed.first) * static_cast<size_t>(dots);
  std::memcpy(shown_.data() + at, drawn_.data() + at,
              static_cast<size_t>(changed.count) * static_cast<size_t>(dots));
}

void PictureScreen::Present(const pc::Machine& machine, std::string& out) {
  Present(render::ScreenSnapshot::Of(machine), render::PhasesAt(machine.Now()), out);
}

uint64_t PictureScreen::NextChange(const pc::Machine& machine, uint64_t now) const {
  return render::NextBlinkChange(render::ScreenSnapshot::Of(machine), now);
}

void PictureScreen::Remove(std::string& out) {
  if (output_) output_->Remove(out);
  whole_ = true;
}

}  // namespace terminal

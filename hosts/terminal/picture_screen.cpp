/*
 * Rasterizes a text screen into `drawn_` and sends the picture output either all of it or one span
 * of lines. Two comparisons cut the work: cells, glyphs and cursor against the previous screen
 * decide which rows are rasterized, then pixels against `shown_` decide which lines are sent.
 * Begin must come first, since Present does nothing without an output.
 */
#include "hosts/terminal/picture_screen.h"

#include <algorithm>
#include <cstring>

#include "hosts/terminal/kitty_output.h"
#include "hosts/terminal/sixel_output.h"
#include "render/palette.h"

namespace terminal {

void PictureScreen::Begin(GraphicsMode mode, const PictureLayout& layout) {
  mode_ = mode;
  if (mode == GraphicsMode::Kitty)
    output_ = std::make_unique<KittyOutput>();
  else
    output_ = std::make_unique<SixelOutput>();
  layout_ = layout;
  shown_.assign(PictureWidth * PictureHeight, 0);
  drawn_.assign(PictureWidth * PictureHeight, 0);
  whole_ = true;
  // Makes the next Present rasterize every row, as `drawn_` has just been blanked.
  known_ = false;
}

void PictureScreen::Relay(const PictureLayout& layout, std::string& out) {
  Remove(out);
  layout_ = layout;
  whole_ = true;
}

void PictureScreen::Present(const render::TextScreen& screen, std::string& out) {
  if (!output_) return;
  constexpr int RowBytes = render::ScreenColumns * 2;
  const size_t cellBytes = static_cast<size_t>(render::ScreenBytes);
  const size_t glyphBytes = static_cast<size_t>(256) * screen.font.stride;
  const render::Cursor& c = screen.cursor;
  const render::Cursor& was = last_.cursor;
  // The order matters: `known_` and the size check come before memcmp, so `glyphs_` is not read
  // while empty or shorter than the new font. A changed phase counts only if some blink change is
  // still to come.
  const bool sameLook =
      known_ && glyphs_.size() == glyphBytes &&
      std::memcmp(glyphs_.data(), screen.font.data, glyphBytes) == 0 && c.row == was.row &&
      c.column == was.column && c.start == was.start && c.end == was.end &&
      c.hidden == was.hidden && screen.blink == last_.blink &&
      screen.lineGraphics == last_.lineGraphics &&
      ((screen.phases.text == last_.phases.text && screen.phases.cursor == last_.phases.cursor) ||
       render::NextBlinkChange(screen, 0) == UINT64_MAX);
  int firstRow = render::ScreenRows, lastRow = -1;
  for (int r = 0; r < render::ScreenRows; ++r) {
    if (sameLook &&
        std::memcmp(cells_.data() + r * RowBytes, screen.cells + r * RowBytes, RowBytes) == 0)
      continue;
    render::RasterizeRows(screen, r, 1, drawn_.data(), PictureWidth);
    firstRow = std::min(firstRow, r);
    lastRow = r;
  }
  cells_.assign(screen.cells, screen.cells + cellBytes);
  glyphs_.assign(screen.font.data, screen.font.data + glyphBytes);
  last_ = screen;
  known_ = true;
  // Tested before the early return below, so an unchanged screen is still sent after Invalidate or
  // Remove. `drawn_` is complete even then, as skipped rows keep their earlier pixels.
  if (whole_ || !output_->Showing()) {
    // Default colours, no cursor, nothing of the text output left under or around it.
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    output_->Show(layout_, drawn_.data(), render::DefaultPalette(), out);
    whole_ = false;
    shown_ = drawn_;
    return;
  }
  if (lastRow < 0) return;
  const int from = firstRow * render::GlyphRows;
  const ChangedLines changed =
      CompareLines(shown_.data(), drawn_.data(), from, (lastRow + 1) * render::GlyphRows - from);
  // Changed cells can give the same pixels, such as a space with a new foreground colour.
  if (changed.count == 0) return;
  output_->Update(drawn_.data(), changed.first, changed.count, out);
  // Lines outside the span already match, so copying the span makes `shown_` equal to `drawn_`
  // again.
  const size_t at = static_cast<size_t>(changed.first) * PictureWidth;
  std::memcpy(shown_.data() + at, drawn_.data() + at,
              static_cast<size_t>(changed.count) * PictureWidth);
}

void PictureScreen::Remove(std::string& out) {
  if (output_) output_->Remove(out);
  whole_ = true;
}

void PictureScreen::End(std::string& out) {
  Remove(out);
  output_.reset();
  mode_ = GraphicsMode::Text;
}

}  // namespace terminal

#include "hosts/terminal/picture_screen.h"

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
}

void PictureScreen::Relay(const PictureLayout& layout, std::string& out) {
  Remove(out);
  layout_ = layout;
  whole_ = true;
}

void PictureScreen::Present(const render::TextScreen& screen, std::string& out) {
  if (!output_) return;
  render::Rasterize(screen, drawn_.data(), PictureWidth);
  if (whole_ || !output_->Showing()) {
    // Default colours, no cursor, nothing of the text output left under or around it.
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    output_->Show(layout_, drawn_.data(), render::DefaultPalette(), out);
    whole_ = false;
  } else {
    const ChangedLines changed = CompareLines(shown_.data(), drawn_.data());
    if (changed.count == 0) return;
    output_->Update(drawn_.data(), changed.first, changed.count, out);
  }
  shown_.swap(drawn_);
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

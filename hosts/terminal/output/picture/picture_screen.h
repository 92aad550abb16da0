// The show as a picture: the rasterizer's 720x400 image of each presented screen (640x400 in
// 8-dot cells for an output that scales it, kitty), in the VGA's colours of the moment, and only
// the lines that changed since the last one go to the picture output; an unchanged screen
// sends nothing. Only the text rows render::ChangedRows names are drawn again, and of a row that
// is the last screen's a cell to the left (the band) only its last cell: its dots are moved.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/output/picture/graphics_detect.h"
#include "hosts/terminal/output/picture/picture_output.h"
#include "hosts/terminal/output/screen_output.h"
#include "render/rasterizer.h"
#include "render/screen_snapshot.h"

namespace terminal {

class PictureScreen final : public ScreenOutput {
 public:
  PictureScreen() = default;
  PictureScreen(GraphicsMode mode, const PictureLayout& layout) { Begin(mode, layout); }

  // Kitty or sixel at `layout`; the next Present sends the whole picture.
  void Begin(GraphicsMode mode, const PictureLayout& layout);
  // The terminal's screen is unknown (after a stop): the whole picture goes again.
  void Invalidate() override { whole_ = true; }

  void Present(const render::ScreenSnapshot& screen, render::Phases phases, std::string& out);
  void Present(const pc::Machine& machine, std::string& out) override;
  // The host lays the picture out again for a new size.
  void SetTerminalSize(int, int) override {}
  bool NeedsWholeGrid() const override { return false; }
  // The blink turns the VGA makes while the program waits.
  uint64_t NextChange(const pc::Machine& machine, uint64_t now) const override;
  // The picture off the screen and out of the terminal; the output stays chosen.
  void Remove(std::string& out) override;
  // The bytes that would take the picture away now, for a fatal fault's handler.
  void AppendRemovalBytes(std::string& out) const override {
    if (output_) output_->AppendRemovalBytes(layout_, out);
  }

 private:
  std::unique_ptr<PictureOutput> output_;
  PictureLayout layout_;
  // What the terminal shows, and the screen drawn now.
  std::vector<uint8_t> shown_, drawn_;
  bool whole_ = true;
  // The screen drawn last and its blink phases.
  bool known_ = false;
  render::ScreenSnapshot last_;
  render::Phases lastPhases_;
  render::Palette palette_ = render::DefaultPalette();  // the colours of the picture shown
  int dots_ = Mode3PictureWidth;                        // the picture's dots a line
};

}  // namespace terminal

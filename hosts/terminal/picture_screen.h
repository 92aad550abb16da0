// The show as a picture: the rasterizer's 720x400 image of each presented screen, and only
// the lines that changed since the last one go to the picture output; an unchanged screen
// sends nothing. Only the text rows whose cells changed are drawn again, unless the
// character set, the cursor or (where anything blinks) the blink phase changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/terminal/graphics_detect.h"
#include "hosts/terminal/picture_output.h"
#include "render/rasterizer.h"

namespace terminal {

class PictureScreen {
 public:
  // Kitty or sixel at `layout`; the next Present sends the whole picture.
  void Begin(GraphicsMode mode, const PictureLayout& layout);
  // The same output at another place; the whole picture is sent again.
  void Relay(const PictureLayout& layout, std::string& out);
  // The terminal's screen is unknown (after a stop): the whole picture goes again.
  void Invalidate() { whole_ = true; }
  bool active() const { return output_ != nullptr; }
  const PictureLayout& layout() const { return layout_; }
  GraphicsMode mode() const { return mode_; }

  void Present(const render::TextScreen& screen, std::string& out);
  // The picture off the screen and out of the terminal; the output stays chosen.
  void Remove(std::string& out);
  // Removed, and no output any more: text from now on.
  void End(std::string& out);

 private:
  std::unique_ptr<PictureOutput> output_;
  GraphicsMode mode_ = GraphicsMode::Text;
  PictureLayout layout_;
  // What the terminal shows, and the screen drawn now.
  std::vector<uint8_t> shown_, drawn_;
  bool whole_ = true;
  // The screen drawn last: its cells, character set, cursor and phases.
  bool known_ = false;
  std::vector<uint8_t> cells_, glyphs_;
  render::TextScreen last_;
};

}  // namespace terminal

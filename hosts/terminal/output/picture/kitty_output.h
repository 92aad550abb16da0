// The picture through the kitty graphics protocol.
//
// Supports:
// - [x] one image (id `ImageId`), sent as a palette PNG, placed over the layout's cell
//       rectangle so the terminal scales it; the cursor does not move (C=1)
// - [x] strips: the changed lines as a PNG of their own, written into the image's root frame
//       in place (a=f, r=1, X=1), so the placement and its scaling stay and nothing piles up
// - [x] the band moving a cell: the dots it keeps moved within the terminal's image through a
//       scratch frame (a=c twice: a frame may not compose onto itself where the rectangles
//       overlap) and only the new ones sent, in one synchronized update (mode 2026)
// - [x] PNGs with the fewest palette entries and bits a dot the strip needs (1, 2 or 4)
// - [x] payloads cut into the protocol's 4096-byte chunks
// - [x] the terminal's replies suppressed (q=2): nothing comes back among the keys
// - [x] removal frees the image's data (a=d, d=I)
// - [ ] shared memory or file transmission (t=s/f/t): a terminal over ssh has neither
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/output/picture/picture_output.h"

namespace terminal {

// A 16-colour palette picture as PNG: `indices` width x height, `stride` bytes a line, with
// only the colours it uses in its palette and the fewest bits a dot (1, 2 or 4) they need.
std::vector<uint8_t> PalettePng(const uint8_t* indices, int width, int height, int stride,
                                const render::Palette& palette);

// Standard base64 with padding.
void AppendBase64(const uint8_t* data, size_t size, std::string& out);

class KittyOutput final : public PictureOutput {
 public:
  static constexpr uint32_t ImageId = 0x474C;  // "GL"

  void Show(const PictureLayout& layout, const uint8_t* picture, const render::Palette& palette,
            std::string& out) override;
  void Update(const uint8_t* picture, int first, int count, std::string& out) override;
  bool MovesDots() const override { return true; }
  void Shift(const uint8_t* picture, int first, int count, int by, int kept,
             std::string& out) override;
  void Remove(std::string& out) override;
  void AppendRemovalBytes(const PictureLayout& layout, std::string& out) const override;
  bool Showing() const override { return showing_; }
  bool TakesEightDotCells() const override { return true; }
  void SetPictureWidth(int dots) override { width_ = dots; }

 private:
  void Command(const std::string& keys, const std::vector<uint8_t>& payload, std::string& out);

  render::Palette palette_{};
  bool showing_ = false;
  int width_ = Mode3PictureWidth;  // the picture's dots a line
};

}  // namespace terminal

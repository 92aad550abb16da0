// The picture as sixel graphics (DEC's VT340 and the terminals that took it up).
//
// Supports:
// - [x] the picture at a whole scale (each dot drawn as scale x scale), 1:1 dots ("1;1)
// - [x] the VGA's own dots a line: 640 in 8-dot cells, at the same scale, centred in the cells
//       the 720 dots take
// - [x] each sixel row built colour by colour sixteen columns at a time, only the colours it
//       has, runs found eight columns at a time
// - [x] strips: from the top of the terminal cell row where the changed lines start, because
//       a sixel image begins at the cursor's cell, to the last changed line
// - [x] only the colour registers a strip uses, among the VGA's 16, in percentages that
//       come back as the DAC's 8-bit values where the terminal's rounding allows
// - [x] run lengths (!n) and no trailing empty sixels; dots left unset stay as they were
//       (P2=1), so a strip's last partial sixel row covers nothing below it
// - [x] sixel scrolling on (DECSDM reset) so an image starts at the cursor, and layouts that
//       keep the bottom row free, so drawing never scrolls the screen
// - [x] removal: the picture's cells erased
// - [x] the cursor parked at the picture's top-left cell after each image, not left below
//       it: a terminal that shrinks keeps the rows above its cursor, and pushes them into
//       its scrollback when the cursor is near the bottom
// - [ ] terminals with fewer than 16 registers: the colours would be shared wrongly
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/output/picture/picture_output.h"

namespace terminal {

// The percentage (0-100) for an 8-bit colour value: the one a terminal's round(p * 255 /
// 100) brings nearest to it (exact for 0, 255 and many others; 85 comes back as 84).
int SixelPercent(uint8_t value);

// A sixel image (DCS ... ST) of the picture's screen lines top .. bottom - 1 at `scale`: a
// screen line q shows picture line q / scale; the picture has `width` dots a line.
void EncodeSixel(const uint8_t* picture, int width, int scale, int top, int bottom,
                 const render::Palette& palette, std::string& out);

class SixelOutput final : public PictureOutput {
 public:
  void Show(const PictureLayout& layout, const uint8_t* picture, const render::Palette& palette,
            std::string& out) override;
  void Update(const uint8_t* picture, int first, int count, std::string& out) override;
  void Remove(std::string& out) override;
  void AppendRemovalBytes(const PictureLayout& layout, std::string& out) const override;
  bool Showing() const override { return showing_; }
  bool TakesEightDotCells() const override { return true; }
  void SetPictureWidth(int dots) override { width_ = dots; }

 private:
  void Park(std::string& out) const;

  PictureLayout layout_;           // where the picture is: within the one Show was given
  int width_ = Mode3PictureWidth;  // the picture's dots a line
  render::Palette palette_{};
  bool showing_ = false;
};

}  // namespace terminal

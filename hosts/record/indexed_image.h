// A picture as the rasterizer draws it, one palette index (0-15) a dot, and the rectangle in
// which two such pictures differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace record {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major, width bytes a line

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  friend bool operator==(const Image&, const Image&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle outside which `before` and `after` (of one size) are the same;
// empty when they are equal.
Rect ChangedRect(const Image& before, const Image& after);

// `source` with every dot `scale` pixels wide and `lines` lines high in all, each output line
// the nearest source line (render::SourceIndex): `source.height * scale` lines make square
// dots, render::MonitorLines the 4:3 shape. Into `out`, resized as needed.
void ScaleImage(const Image& source, int scale, int lines, Image& out);

}  // namespace record

/*
 * Turns a PNG into palette indices and lists the text cells where it departs from the rasterizer's
 * picture. ReadScreenshot sends each dot through NearestIndex, so that CellsThatDiffer can compare
 * plain indices. An unreadable PNG gives a 0 by 0 image, which then fails the size check.
 */
#include "tests/dos/screen_image.h"

#include "common/png/png_reader.h"
#include "render/palette.h"

namespace dosbox {

namespace {

// With 8-bit channels the squared distance is at most 3 * 255 * 255 = 195075, below the starting 1
// << 30, so some entry is taken. On a tie the lower index stays.
uint8_t NearestIndex(const uint8_t* rgb) {
  const render::Palette& palette = render::DefaultPalette();
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = rgb[0] - palette[i].r, dg = rgb[1] - palette[i].g, db = rgb[2] - palette[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

IndexImage ReadScreenshot(const std::filesystem::path& path, std::string& error) {
  IndexImage image;
  png::RgbImage rgb;
  if (!png::ReadPngRgb(path.string(), rgb, error)) return image;
  image.width = rgb.width;
  image.height = rgb.height;
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = NearestIndex(&rgb.rgb[i * 3]);
  return image;
}

std::vector<int> CellsThatDiffer(const IndexImage& shot, render::TextScreen screen) {
  // Starts as the full list, which is also the answer for a shot of another size; a phase replaces
  // it only with fewer cells.
  std::vector<int> best;
  for (int cell = 0; cell < Mode3Columns * Mode3Rows; ++cell) best.push_back(cell);
  const int width = render::ImageWidth(screen), height = render::ImageHeight(screen);
  if (shot.width != width || shot.height != height) return best;
  std::vector<uint8_t> picture(static_cast<size_t>(width * height));
  // Bit 0 sets the first blink phase, bit 1 the second: 2 gives {false, true}.
  for (int phase = 0; phase < 4; ++phase) {
    screen.phases = render::Phases{(phase & 1) != 0, (phase & 2) != 0};
    render::Rasterize(screen, picture.data(), width);
    std::vector<int> differ;
    for (int row = 0; row < screen.rows; ++row)
      for (int column = 0; column < screen.columns; ++column) {
        bool same = true;
        for (int y = row * render::GlyphRows; y < (row + 1) * render::GlyphRows && same; ++y)
          for (int x = column * screen.cellWidth; x < (column + 1) * screen.cellWidth && same; ++x)
            same = shot.At(x, y) == picture[static_cast<size_t>(y * width + x)];
        if (!same) differ.push_back(row * screen.columns + column);
      }
    if (differ.size() < best.size()) best = differ;
  }
  return best;
}

}  // namespace dosbox

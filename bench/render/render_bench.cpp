// The rasterizer's speed: a whole mode-3 frame, the band's three rows, and the palette step
// a window host adds. Goals: a 720 x 400 frame within 200 us, rows 22-24 within 30 us.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "render/palette.h"
#include "render/rasterizer.h"

namespace {

// Cells and glyphs with no pattern a branch predictor could learn.
struct Scene {
  std::vector<uint8_t> cells = std::vector<uint8_t>(Mode3PageBytes);
  std::array<uint8_t, 256 * 32> plane2{};
  Scene() {
    // The seed is fixed, so every run draws the same cells and glyphs and timings stay comparable.
    uint32_t seed = 2024;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods;
      // bit 0 would merely alternate.
      return static_cast<uint8_t>(seed >> 24);
    };
    for (uint8_t& b : cells) b = next();
    for (uint8_t& b : plane2) b = next();
  }
  // The result points into this Scene's arrays, so the Scene must outlive it.
  render::TextScreen Screen(int cellWidth) const {
    render::TextScreen screen;
    screen.cells = cells.data();
    screen.font = render::Glyphs{plane2.data(), 32};
    screen.cursor = render::Cursor{5, 0, 13, 14, false};
    screen.cellWidth = cellWidth;
    return screen;
  }
};

void BM_FullFrame(benchmark::State& state) {
  const Scene scene;
  const render::TextScreen screen = scene.Screen(static_cast<int>(state.range(0)));
  const int width = render::ImageWidth(screen);
  // One byte per pixel, rows packed without padding: the width is also the stride handed to the
  // rasterizer.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * Mode3PictureHeight);
  for (auto _ : state) {
    render::Rasterize(screen, pixels.data(), width);
    // This and the clobber below make the compiler treat the pixels as read, or it could drop the
    // drawing being timed.
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  // An item is a pixel, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * width * Mode3PictureHeight);
  state.SetLabel(std::to_string(width) + "x400");
}
// The argument is the cell width in dots: 9 gives a 720-pixel line, 8 gives 640.
BENCHMARK(BM_FullFrame)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_BandRows(benchmark::State& state) {
  const Scene scene;
  const render::TextScreen screen = scene.Screen(static_cast<int>(state.range(0)));
  const int width = render::ImageWidth(screen);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * Mode3PictureHeight);
  for (auto _ : state) {
    // First row and row count: 22 and 3 cover rows 22, 23 and 24.
    render::RasterizeRows(screen, 22, 3, pixels.data(), width);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("rows 22-24");
}
BENCHMARK(BM_BandRows)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_FrameToArgb(benchmark::State& state) {
  const Scene scene;
  const render::TextScreen screen = scene.Screen(9);
  std::vector<uint8_t> pixels(720 * 400);
  std::vector<uint32_t> argb(pixels.size());
  // Drawn once outside the loop, so that only the palette step is timed; the literal 720 relies on
  // the 9-dot cells chosen above.
  render::Rasterize(screen, pixels.data(), 720);
  for (auto _ : state) {
    render::ToArgb(pixels.data(), pixels.size(), render::DefaultPalette(), argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("720x400 indices to ARGB8888");
}
BENCHMARK(BM_FrameToArgb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

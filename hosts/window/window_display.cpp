#include "hosts/window/window_display.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#include "hosts/window/renderer_probe.h"
#include "hosts/window/window_watch.h"
#include "render/palette.h"

namespace window {

namespace {

// Each run of rows marked true, as [first, end).
template <typename Run>
void ForEachRowRun(const bool (&rows)[Mode3Rows], Run run) {
  for (int r = 0; r < Mode3Rows;) {
    if (!rows[r]) {
      ++r;
      continue;
    }
    int end = r;
    while (end < Mode3Rows && rows[end]) ++end;
    run(r, end);
    r = end;
  }
}

int SoftwareRenderer() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

SDL_Window* NewWindow(int width, int height, uint32_t flags) {
  return SDL_CreateWindow("Glowbug", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                          flags);
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  // SDL waits for the X server to confirm that the window went; for a window another client
  // destroyed, that confirmation never comes.
  if (window_ != nullptr && !WindowGone()) SDL_DestroyWindow(window_);
}

bool WindowDisplay::Open(RendererProbe::Answer drawing, std::string& error) {
  // The largest whole step of the picture that leaves room on the desktop.
  int steps = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    steps = std::max(
        1, std::min(usable.w / MonitorPictureWidth, usable.h * 9 / 10 / MonitorPictureHeight));
  }
  const int width = steps * MonitorPictureWidth, height = steps * MonitorPictureHeight;
  // Hidden until the way of drawing is settled, which may take a second window.
  const uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  const bool opened = OpenRenderer(drawing, width, height, flags);
  if (!opened) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  SDL_ShowWindow(window_);
  return true;
}

bool WindowDisplay::OpenRenderer(RendererProbe::Answer drawing, int width, int height,
                                 uint32_t flags) {
  // OpenGL drawn by the CPU (Mesa's llvmpipe, as under Xvfb or without a GPU driver) wakes
  // a thread per core for every present and redraws the whole window each time.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && drawing == RendererProbe::Answer::Cpu)
    return OpenSurfaceOrSoftware(width, height, flags);
  window_ = NewWindow(width, height, flags);
  if (window_ == nullptr) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  // Without the probe's answer the renderer itself is asked, which leaves Mesa in the process.
  if (renderer_ != nullptr && !chosen && drawing == RendererProbe::Answer::Unknown &&
      DrawnByCpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return OpenSurfaceOrSoftware(width, height, flags);
  }
  return renderer_ != nullptr;
}

bool WindowDisplay::OpenSurfaceOrSoftware(int width, int height, uint32_t flags) {
  if (OpenSurface(width, height, flags)) return true;
  window_ = NewWindow(width, height, flags);
  if (window_ == nullptr) return false;
  renderer_ = SDL_CreateRenderer(window_, SoftwareRenderer(), SDL_RENDERER_PRESENTVSYNC);
  return renderer_ != nullptr;
}

bool WindowDisplay::OpenSurface(int width, int height, uint32_t flags) {
  // The window's image in the X server's shared memory, not a texture behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = NewWindow(width, height, flags);
  if (window_ == nullptr) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // The painter writes 32-bit pixel words.
  if (surface != nullptr && surface->format->BytesPerPixel == 4) return true;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  return false;
}

uint32_t WindowDisplay::NativeWindowId() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint32_t>(info.info.x11.window);
#endif
  return 0;
}

bool WindowDisplay::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowDisplay::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Invalidate();
}

void WindowDisplay::Invalidate() {
  valid_ = false;
}

uint32_t WindowDisplay::TextureFormat() const {
  // The window's own 32-bit format where the renderer takes it, so that the software path
  // copies rows without converting them; its pixel words are the same 0x..RRGGBB.
  const uint32_t windowFormat = SDL_GetWindowPixelFormat(window_);
  if (windowFormat == SDL_PIXELFORMAT_RGB888) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      for (uint32_t i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == windowFormat) return windowFormat;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

bool WindowDisplay::FitOutput() {
  SDL_Surface* surface = nullptr;
  if (UsesTexture()) {
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
  } else {
    // A new size brings a new image.
    surface = SDL_GetWindowSurface(window_);
    outputWidth_ = surface != nullptr ? surface->w : 0;
    outputHeight_ = surface != nullptr ? surface->h : 0;
    if (surface != surface_) valid_ = false;
    surface_ = surface;
  }
  const render::PictureRect rect = render::FitPicture(outputWidth_, outputHeight_);
  if (rect.w != rect_.w || rect.h != rect_.h || rect.x != rect_.x || rect.y != rect_.y)
    valid_ = false;
  rect_ = rect;
  bool drawable = rect.w > 0 && rect.h > 0;
  if (UsesTexture() && (!valid_ || texture_ == nullptr)) {
    int w = 0, h = 0;
    if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
    if (texture_ != nullptr && (w != rect.w || h != rect.h)) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (texture_ == nullptr && drawable) {
      texture_ = SDL_CreateTexture(renderer_, TextureFormat(), SDL_TEXTUREACCESS_STREAMING, rect.w,
                                   rect.h);
      // Opaque: the copy is a copy, not a blend.
      if (texture_ != nullptr) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    drawable = drawable && texture_ != nullptr;
  }
  if (!UsesTexture()) drawable = drawable && surface != nullptr;
  // A monitor shows 80 cells of 8 dots over the same width as 80 of 9.
  if (scaler_.width() != rect.w || scaler_.height() != rect.h || scaler_.dots() != dots_)
    scaler_.Resize(rect.w, rect.h, dots_);

  const render::Palette& palette = palette_;
  for (int i = 0; i < 16; ++i) {
    pixels_[i] = surface != nullptr
                     ? SDL_MapRGB(surface->format, palette[i].r, palette[i].g, palette[i].b)
                     : 0xFF000000u | (uint32_t{palette[i].r} << 16) |
                           (uint32_t{palette[i].g} << 8) | palette[i].b;
  }
  return drawable;
}

bool WindowDisplay::Differs(const render::ScreenSnapshot& state, render::Phases phases) const {
  if (!valid_) return true;
  bool rows[Mode3Rows];
  render::ChangedRows(drawn_, drawnPhases_, state, phases, rows);
  return std::any_of(std::begin(rows), std::end(rows), [](bool r) { return r; });
}

void WindowDisplay::RasterizeChanges(const render::ScreenSnapshot& state, render::Phases phases,
                                     bool (&rows)[Mode3Rows]) {
  if (valid_) {
    render::ChangedRows(drawn_, drawnPhases_, state, phases, rows);
  } else {
    std::fill(std::begin(rows), std::end(rows), true);
  }
  const render::TextScreen screen = state.Text(phases);
  ForEachRowRun(rows, [&](int first, int end) {
    render::RasterizeRows(screen, first, end - first, indices_.data(), dots_);
  });
}

void WindowDisplay::Show(const render::ScreenSnapshot& state, render::Phases phases) {
  bool rows[Mode3Rows] = {};
  // The DAC's colours at this moment: new ones repaint every row (ChangedRows).
  palette_ = state.palette;
  // The VGA's cell width: 720 or 640 dots a line, every row drawn again when it changes.
  dots_ = Mode3Columns * state.cellWidth;
  const bool drawable = FitOutput();
  const bool full = !valid_;
  if (drawable) {
    RasterizeChanges(state, phases, rows);
    drawn_ = state;
    drawnPhases_ = phases;
    valid_ = true;
  }
  if (UsesTexture()) {
    ShowThroughTexture(rows);
  } else {
    ShowThroughSurface(rows, full);
  }
}

template <typename PaintLines>
void WindowDisplay::ForEachChangedRun(const bool (&rows)[Mode3Rows], PaintLines paint) {
  // Runs of changed text rows, as the output lines [first, last) that show them.
  ForEachRowRun(rows, [&](int firstRow, int endRow) {
    int first = 0, last = 0;
    scaler_.RowsShowing(firstRow * render::GlyphRows, endRow * render::GlyphRows, first, last);
    if (last > first) paint(first, last);
  });
}

void WindowDisplay::ShowThroughTexture(const bool (&rows)[Mode3Rows]) {
  if (texture_ != nullptr) {
    ForEachChangedRun(rows, [&](int first, int last) {
      const SDL_Rect area{0, first, rect_.w, last - first};
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, &area, &pixels, &pitch) == 0) {
        scaler_.Paint(indices_.data(), pixels_, first, last, static_cast<uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(texture_);
      }
    });
  }
  // Black bars around the picture; the picture itself covers the rest.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (texture_ == nullptr) {
    SDL_RenderClear(renderer_);
  } else {
    const SDL_Rect bars[4] = {
        {0, 0, outputWidth_, rect_.y},
        {0, rect_.y + rect_.h, outputWidth_, outputHeight_ - rect_.y - rect_.h},
        {0, rect_.y, rect_.x, rect_.h},
        {rect_.x + rect_.w, rect_.y, outputWidth_ - rect_.x - rect_.w, rect_.h},
    };
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    const SDL_Rect to{rect_.x, rect_.y, rect_.w, rect_.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::ShowThroughSurface(const bool (&rows)[Mode3Rows], bool full) {
  if (surface_ == nullptr) return;
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
  if (full) SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  SDL_Rect changed[Mode3Rows];
  int count = 0;
  if (rect_.w > 0) {
    ForEachChangedRun(rows, [&](int first, int last) {
      uint8_t* at = static_cast<uint8_t*>(surface_->pixels) +
                    static_cast<ptrdiff_t>(rect_.y + first) * surface_->pitch +
                    static_cast<ptrdiff_t>(rect_.x) * 4;
      scaler_.Paint(indices_.data(), pixels_, first, last, at, surface_->pitch);
      changed[count++] = SDL_Rect{rect_.x, rect_.y + first, rect_.w, last - first};
    });
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  // A present with nothing new is the window asking for its picture again.
  if (full || count == 0) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, changed, count);
  }
}

}  // namespace window

// The SDL window that stands in for the monitor: the mode-3 picture on a 4:3 rectangle,
// scaled by nearest neighbour on the CPU to exactly the picture's size, so that every window
// pixel is known. With a GPU the picture goes through a streaming texture that the renderer
// copies 1:1 and presents at the refresh. Where OpenGL itself is drawn by the CPU, the
// picture goes straight into the window's shared-memory image instead, and only the rows
// that changed are sent to the X server.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/picture_scaler.h"
#include "hosts/window/renderer_probe.h"
#include "render/changed_rows.h"
#include "render/picture_scale.h"

namespace window {

class WindowDisplay {
 public:
  WindowDisplay() = default;
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Opens the window, through its own image where `drawing` says the CPU draws OpenGL; on
  // failure `error` holds SDL's reason.
  bool Open(RendererProbe::Answer drawing, std::string& error);
  uint32_t NativeWindowId() const;
  bool Fullscreen() const;
  void ToggleFullscreen();
  // The renderer lost its textures, or the output changed size: draw everything again.
  void Invalidate();
  // Whether the picture goes through the renderer's streaming texture (else the window's
  // own image).
  bool UsesTexture() const { return renderer_ != nullptr; }

  // Brings the picture up to `state` with `phases` (drawing only the rows that changed) and
  // presents it.
  void Show(const render::ScreenSnapshot& state, render::Phases phases);
  // Whether Show would draw anything new.
  bool Differs(const render::ScreenSnapshot& state, render::Phases phases) const;

  int outputWidth() const { return outputWidth_; }
  int outputHeight() const { return outputHeight_; }

 private:
  bool OpenRenderer(RendererProbe::Answer drawing, int width, int height, uint32_t flags);
  bool OpenSurfaceOrSoftware(int width, int height, uint32_t flags);
  bool OpenSurface(int width, int height, uint32_t flags);
  // Output size, picture place and scaler; false if there is nothing to draw on.
  bool FitOutput();
  uint32_t TextureFormat() const;
  // The rows of the picture to draw again, rasterized into indices_.
  void RasterizeChanges(const render::ScreenSnapshot& state, render::Phases phases,
                        bool (&rows)[Mode3Rows]);
  template <typename PaintLines>
  void ForEachChangedRun(const bool (&rows)[Mode3Rows], PaintLines paint);
  void ShowThroughTexture(const bool (&rows)[Mode3Rows]);
  void ShowThroughSurface(const bool (&rows)[Mode3Rows], bool full);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, in the surface path
  render::PictureRect rect_;
  PictureScaler scaler_;
  int outputWidth_ = 0, outputHeight_ = 0;
  std::vector<uint8_t> indices_ = std::vector<uint8_t>(Mode3PictureWidth * Mode3PictureHeight);
  uint32_t pixels_[16] = {};  // the sixteen colours as pixel words of the target
  render::Palette palette_ = render::DefaultPalette();  // the colours pixels_ holds
  int dots_ = Mode3PictureWidth;                        // the index image's dots a line
  render::ScreenSnapshot drawn_;
  render::Phases drawnPhases_;
  bool valid_ = false;
};

}  // namespace window

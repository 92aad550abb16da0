// The SDL window that stands in for the monitor: the mode-3 picture on a 4:3 rectangle,
// scaled by nearest neighbour on the CPU into a streaming texture of exactly the picture's
// size, so that the renderer only copies it and every window pixel is known.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/window/picture_scale.h"
#include "hosts/window/picture_scaler.h"
#include "hosts/window/screen_state.h"

namespace window {

class WindowDisplay {
 public:
  WindowDisplay() = default;
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Opens the window; on failure `error` holds SDL's reason.
  bool Open(std::string& error);
  uint32_t NativeWindowId() const;
  bool Fullscreen() const;
  void ToggleFullscreen();
  // The renderer lost its textures, or the output changed size: draw everything again.
  void Invalidate();

  // Brings the picture up to `state` with `phases` (drawing only the rows that changed) and
  // presents it; the present waits for the display's refresh.
  void Show(const ScreenState& state, render::Phases phases);
  // Whether Show would draw anything new.
  bool Differs(const ScreenState& state, render::Phases phases) const;

  int outputWidth() const { return outputWidth_; }
  int outputHeight() const { return outputHeight_; }

 private:
  bool FitOutput();
  uint32_t TextureFormat() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  PictureRect rect_;
  PictureScaler scaler_;
  int outputWidth_ = 0, outputHeight_ = 0;
  std::vector<uint8_t> indices_ = std::vector<uint8_t>(SourceWidth * SourceHeight);
  uint32_t argb_[16] = {};
  ScreenState drawn_;
  render::Phases drawnPhases_;
  bool valid_ = false;
};

}  // namespace window

// The test hook of glowbug-window: with GLOWBUG_WINDOW_DUMP set to a file name, every present
// also writes the model's state it drew, the moment it drew it at and where the picture went,
// so that a test can draw the same state with the rasterizer and hold it against a
// screenshot. Users never set it; nothing else changes when it is set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace window {

constexpr char FrameDumpVariable[] = "GLOWBUG_WINDOW_DUMP";

struct FrameDump {
  uint32_t magic = Magic;
  uint32_t windowId = 0;  // the X11 window, 0 elsewhere
  uint64_t sequence = 0;  // presents so far, the first one 1
  uint64_t timeUs = 0;    // the machine's clock when the picture was drawn
  int32_t outputWidth = 0, outputHeight = 0;
  int32_t cursorRow = 0, cursorColumn = 0, cursorStart = 0, cursorEnd = 0;
  uint8_t cursorHidden = 0;
  uint8_t running = 0;  // 1 while the program runs, 0 once it has ended
  uint8_t exitCode = 0;
  uint8_t fullscreen = 0;
  // Written 0 before the picture goes to the window and 1 once it is there: a screenshot
  // taken between two readings of the same presented dump shows exactly this picture.
  uint8_t presented = 0;
  uint8_t throughTexture = 0;  // 1: the renderer's streaming texture; 0: the window's image
  std::array<uint8_t, 4000> cells{};
  std::array<uint8_t, 256 * 32> glyphs{};
  // The VGA's look: the 16 colours in 8-bit R, G, B, the blink bit and the dots a cell.
  std::array<uint8_t, 48> colours{};
  uint8_t blink = 1;
  uint8_t cellWidth = 9;

  static constexpr uint32_t Magic = 0x44574247;  // "GBWD"
};

// Written whole under another name and renamed, so a reader never sees half a dump.
bool WriteFrameDump(const std::string& path, const FrameDump& dump);
bool ReadFrameDump(const std::string& path, FrameDump& dump);

}  // namespace window

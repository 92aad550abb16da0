// What the tests do to a window on the X display: read back its pixels as the server holds
// them, and ask it to close as a window manager's close button does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace window_test {

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row-major
};

class XDisplay {
 public:
  XDisplay();  // the display in $DISPLAY
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool Open() const { return display_ != nullptr; }

  // The window's contents; false if the server cannot give them (not mapped, gone).
  bool Capture(uint32_t window, Screenshot& shot);
  // Whether a window manager that follows the desktop conventions (EWMH) runs: it is the one
  // that makes a window full screen.
  bool HasWindowManager();
  // The size of the default screen, which a full-screen window takes.
  int ScreenWidth() const;
  int ScreenHeight() const;
  // The top-level window of the process `pid` (its _NET_WM_PID), 0 if it has none.
  uint32_t WindowOf(long pid);
  // WM_DELETE_WINDOW, the message a close button sends.
  void RequestClose(uint32_t window);

 private:
  void* display_ = nullptr;
};

}  // namespace window_test

// The window watch's X error handler against the order SDL keeps: SDL takes the handler in
// force when it starts to put it back as it ends, and only then reads what its second
// connection (the one it sends wake-ups to the window on, from other threads) still has
// coming: a wake-up the server refused because the window had just gone. That error must
// reach the watch, not Xlib's default handler, which ends the process with exit code 1.
#include "hosts/window/window_watch.h"

// clang-format off
// GoogleTest before Xlib, whose macros (None, Bool) would clash with its names.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on

#include <cstdlib>

namespace {

// The run of a window as glowbug-window's, with the wake-up's error made certain: sent on a
// connection of its own after the window is destroyed, and read only after SDL_Quit.
[[noreturn]] void RunWithALateErrorForTheWindow() {
  window::PrepareWindowWatch();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(3);
  SDL_Window* w = SDL_CreateWindow("watch", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (w == nullptr || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
    std::_Exit(4);
  const Window id = info.info.x11.window;
  window::WatchWindow(id);
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) std::_Exit(5);
  SDL_DestroyWindow(w);
  XSync(info.info.x11.display, False);
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = id;
  wake.xclient.format = 32;
  XSendEvent(other, id, False, NoEventMask, &wake);
  SDL_Quit();
  XSync(other, False);
  std::_Exit(0);
}

TEST(WindowWatch, AWakeUpRefusedAsTheWindowWentEndsNothing) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == 0)
    GTEST_SKIP() << "no X display: DISPLAY is not set";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithALateErrorForTheWindow(), testing::ExitedWithCode(0), "");
}

}  // namespace

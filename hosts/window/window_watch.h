// Another X client may destroy the window (xdotool windowclose, a window manager killing it)
// without asking, as a close does. The X server then answers the next drawing with an error
// that Xlib's default handler turns into "X Error of failed request" and exit(1). The watch
// takes such errors for the window, and its DestroyNotify, as the window's end, so that the
// run ends as a close would. Other window systems have nothing to watch.
#pragma once

#include <SDL.h>

namespace window {

// The X error handler, installed before SDL opens its connections to the X server: SDL keeps
// the handler it finds to put back when it closes them, and the errors that come in as it
// closes (a wake-up SDL sent to the window from another thread just as the window went) then
// reach this one, not Xlib's default, which would end the process with exit code 1.
void PrepareWindowWatch();
// Starts watching the X window `id` (WindowDisplay::NativeWindowId; 0 for none): its errors,
// and window-system events through SDL.
void WatchWindow(unsigned long id);
// Whether the event says the watched window was destroyed.
bool IsWindowDestroyed(const SDL_Event& event);
// Whether the X server has refused a request for the watched window since it went.
bool WindowGone();

}  // namespace window

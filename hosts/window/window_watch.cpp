#include "hosts/window/window_watch.h"

#include <SDL_syswm.h>

#include <atomic>

namespace window {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler Previous = nullptr;
Window Watched = 0;
std::atomic<bool> Gone{false};

int OnXError(Display* display, XErrorEvent* error) {
  // Once the window is gone, whatever SDL still does with it (a put-image, a GLX swap, the
  // final XDestroyWindow) fails; none of it matters any more.
  if (Watched != 0 && (error->resourceid == Watched || Gone)) {
    Gone = true;
    return 0;
  }
  return Previous != nullptr ? Previous(display, error) : 0;
}

}  // namespace

void PrepareWindowWatch() {
  // SDL's own handler, installed over this one, passes every error on to it; this one passes
  // all but the watched window's on to Xlib's.
  XErrorHandler found = XSetErrorHandler(OnXError);
  if (found != OnXError) Previous = found;
}

void WatchWindow(unsigned long id) {
  if (id == 0) return;
  Watched = id;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || Watched == 0 || x.xdestroywindow.window != Watched) return false;
  Gone = true;
  return true;
}

bool WindowGone() {
  return Gone;
}

#else

void PrepareWindowWatch() {}
void WatchWindow(unsigned long) {}
bool IsWindowDestroyed(const SDL_Event&) {
  return false;
}
bool WindowGone() {
  return false;
}

#endif

}  // namespace window

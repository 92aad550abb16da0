/*
 * Looks at and acts on windows through a connection to the X server of $DISPLAY: it copies pixels,
 * detects a window manager, finds a window by process id and asks a window to close. The
 * connection is opened in the constructor and used by the other methods. Apart from Capture, they
 * expect it to be open. X errors are ignored process-wide from then on, so a request that fails
 * shows up only in its return value or in data that is missing.
 */
#include "tests/window/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <vector>

namespace window_test {

namespace {

Display* Of(void* d) {
  return static_cast<Display*>(d);
}

// A window that goes away between two requests is no reason to end the test process.
int IgnoreErrors(Display*, XErrorEvent*) {
  // Xlib ignores this return value; returning at all is what lets the process go on, as the
  // default handler exits.
  return 0;
}

}  // namespace

XDisplay::XDisplay() {
  // A busy X server may refuse a connection for a moment; a person's client would retry.
  for (int attempt = 0; attempt < 50 && display_ == nullptr; ++attempt) {
    // The first attempt is immediate and the other 49 wait 100 ms each, so an absent server costs
    // about 4.9 s before `display_` is left null.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display_ = XOpenDisplay(nullptr);
  }
  // The handler belongs to the whole process, not to this connection, and it stays in place after
  // the connection is closed.
  if (display_ != nullptr) XSetErrorHandler(IgnoreErrors);
}

XDisplay::~XDisplay() {
  if (display_ != nullptr) XCloseDisplay(Of(display_));
}

// Returns false, with `shot` untouched, when the window is gone or not viewable; XGetImage fails
// on a window that is not on the screen. The size comes from the server at this moment, so callers
// can compare it with the size they expect.
bool XDisplay::Capture(uint32_t window, Screenshot& shot) {
  if (display_ == nullptr) return false;
  Display* d = Of(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  shot.width = attributes.width;
  shot.height = attributes.height;
  // One 0xRRGGBB value per pixel, row by row. The mask below drops the bits above the colour, so
  // 0xFF102030 becomes 0x102030.
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      shot.rgb[static_cast<size_t>(y) * shot.width + x] =
          static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return true;
}

namespace {

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or None.
Window CheckWindow(Display* d, Window window) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(d, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &after, &data);
  Window named = None;
  // Xlib hands back format 32 items as longs, which is the size of a Window, even where a long has
  // 64 bits. The type, format and count are checked first because a missing property leaves no
  // item to read.
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<Window*>(data);
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool XDisplay::HasWindowManager() {
  // A manager that has gone leaves the root's property behind; its own window, which names
  // itself, goes with it.
  Display* d = Of(display_);
  const Window named = CheckWindow(d, DefaultRootWindow(d));
  // If the root names window 7, then 7 must name 7 as well. A stale id fails the second lookup,
  // which yields None.
  return named != None && CheckWindow(d, named) == named;
}

int XDisplay::ScreenWidth() const {
  return DisplayWidth(Of(display_), DefaultScreen(Of(display_)));
}

int XDisplay::ScreenHeight() const {
  return DisplayHeight(Of(display_), DefaultScreen(Of(display_)));
}

// Returns the first window whose _NET_WM_PID equals `pid`, or 0 if there is none. Only the root's
// children and their direct children are searched.
uint32_t XDisplay::WindowOf(long pid) {
  Display* d = Of(display_);
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  uint32_t found = 0;
  // A window manager puts each top-level window into a frame of its own: look one level down.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    // The outer window is tried before its children, which covers a top-level window that has no
    // frame around it.
    std::vector<Window> candidates = {children[i]};
    Window r2 = None, p2 = None;
    Window* inner = nullptr;
    unsigned int innerCount = 0;
    if (XQueryTree(d, children[i], &r2, &p2, &inner, &innerCount)) {
      candidates.insert(candidates.end(), inner, inner + innerCount);
      if (inner != nullptr) XFree(inner);
    }
    for (const Window w : candidates) {
      Atom type = None;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                             &data) == Success &&
          type == XA_CARDINAL && format == 32 && n == 1 &&
          static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid)
        found = static_cast<uint32_t>(w);
      // Each reply is freed before the loop can be left, whether or not it matched.
      if (data != nullptr) XFree(data);
      if (found != 0) break;
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Sends the message a window manager sends for its close button, so the program decides for itself
// how to end.
void XDisplay::RequestClose(uint32_t window) {
  Display* d = Of(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &event);
  // Xlib buffers requests; without the flush the message could stay here while the caller waits
  // for the program to end.
  XFlush(d);
}

}  // namespace window_test

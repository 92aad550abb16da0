// glowbug-window: the program on the software PC at its real pace, shown in a window the way
// a VGA monitor shows mode 3, with the keyboard as a PC keyboard. Its exit code is the
// program's, or 130 when the window is closed during the show.
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "assets/assets.h"
#include "common/command_line/command_line.h"
#include "common/files/standard_output.h"
#include "common/keys/key_hold.h"
#include "common/keys/set1_keyboard.h"
#include "common/show/show_reader.h"
#include "hosts/window/machine_link.h"
#include "hosts/window/test_hooks/frame_dump.h"
#include "hosts/window/window_display.h"
#include "hosts/window/window_options.h"
#include "hosts/window/window_watch.h"
#include "platform/pc/machine.h"
#include "render/changed_rows.h"

namespace window {
namespace {

constexpr int ClosedDuringShow = 130;
// The VGA's frame period: the window never presents more often than the VGA draws.
const uint64_t MinPresentInterval = static_cast<uint64_t>(std::ceil(1e6 / render::FrameRateHz));
// Long enough for the window manager to map the window and give it the focus.
constexpr uint32_t OpeningMs = 250;

bool IsModifier(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
      return true;
    default:
      return false;
  }
}

bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  if (sc == SDL_SCANCODE_F11) return true;
  return (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT) != 0;
}

// The window's own thread: SDL's events in, key bytes to the machine, pictures out. The
// pc::Host the machine runs under is MachineLink, on the machine's thread.
class WindowLoop {
 public:
  WindowLoop(WindowDisplay& display, pc::Machine& machine, uint32_t changedEvent)
      : display_(display),
        machine_(machine),
        changedEvent_(changedEvent),
        link_(machine, [this] { Notify(); }) {
    if (const char* dump = std::getenv(window::FrameDumpVariable)) dumpPath_ = dump;
  }

  int Run();

 private:
  void Notify();
  void Opening();
  // Returns true, with `code` set, when the process is to end.
  bool Handle(const SDL_Event& event, int& code);
  void Present(uint64_t now, render::Phases phases);

  WindowDisplay& display_;
  pc::Machine& machine_;
  uint32_t changedEvent_;
  MachineLink link_;
  keys::Set1Keyboard keyboard_;
  keys::KeyHold hold_;
  std::atomic<bool> notified_{false};
  bool taken_[SDL_NUM_SCANCODES] = {};  // keys the host kept for itself, until they come up
  render::ScreenSnapshot screen_;
  uint64_t sequence_ = 0;
  bool running_ = true;
  int exitCode_ = 0;
  bool forcePresent_ = true;
  uint64_t presents_ = 0;
  uint64_t nextPresent_ = 0;  // the earliest moment of the next present
  std::string dumpPath_;
};

void WindowLoop::Notify() {
  // One wake-up in the queue is enough: the window thread looks at the newest state.
  if (!notified_.exchange(true)) {
    SDL_Event event{};
    event.type = changedEvent_;
    SDL_PushEvent(&event);
  }
}

void WindowLoop::Opening() {
  // Keys the window learns of as it opens (the shift keys held at that moment) reach the
  // port before the program starts, as they would have reached a real PC before it.
  const uint32_t until = SDL_GetTicks() + OpeningMs;
  bool shown = false, focused = false;
  int ignored = 0;
  while (!(shown && focused) && !SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, static_cast<int>(until - SDL_GetTicks()) + 1)) continue;
    if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) shown = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
    }
    if (event.type == SDL_QUIT) {
      SDL_PushEvent(&event);
      return;
    }
    Handle(event, ignored);
  }
}

int WindowLoop::Run() {
  Opening();
  link_.Start(RunProcess);
  for (;;) {
    link_.TakeScreen(screen_, sequence_);
    if (running_) {
      const MachineLink::Outcome outcome = link_.Result();
      if (outcome.ended) {
        link_.Stop();
        if (!outcome.fault.empty()) {
          std::fprintf(stderr, "glowbug-window: the machine stopped: %s\n", outcome.fault.c_str());
          return pc::MachineFault;
        }
        running_ = false;
        exitCode_ = outcome.exitCode;
        forcePresent_ = true;  // the hook's readers learn of the end with the next picture
        link_.TakeScreen(screen_, sequence_);
      }
    }

    uint64_t now = machine_.Now();
    render::Phases phases = render::PhasesAt(now);
    bool wanted = forcePresent_ || display_.Differs(screen_, phases);
    if (wanted && now >= nextPresent_) {
      Present(now, phases);
      nextPresent_ = now + MinPresentInterval;
      forcePresent_ = false;
      wanted = false;
      now = machine_.Now();
    }

    const uint64_t wake = wanted ? nextPresent_ : render::NextBlinkChange(screen_, now);
    int timeoutMs = -1;
    if (wake != std::numeric_limits<uint64_t>::max())
      timeoutMs = wake > now ? static_cast<int>((wake - now + 999) / 1000) : 0;
    SDL_Event event;
    if (WindowGone()) {
      event.type = SDL_QUIT;
      int code = 0;
      Handle(event, code);
      return code;
    }
    if (SDL_WaitEventTimeout(&event, timeoutMs)) {
      int code = 0;
      do {
        if (event.type == changedEvent_) notified_ = false;
        if (Handle(event, code)) return code;
      } while (SDL_PollEvent(&event));
    }
  }
}

bool WindowLoop::Handle(const SDL_Event& event, int& code) {
  switch (event.type) {
    case SDL_SYSWMEVENT:
      if (!IsWindowDestroyed(event)) return false;
      [[fallthrough]];
    case SDL_QUIT:
      if (running_) {
        link_.Stop();
        code = ClosedDuringShow;
      } else {
        code = exitCode_;
      }
      return true;
    case SDL_KEYDOWN: {
      const SDL_Scancode sc = event.key.keysym.scancode;
      if (sc < 0 || sc >= SDL_NUM_SCANCODES || taken_[sc]) return false;
      if (IsFullscreenKey(event.key)) {
        taken_[sc] = true;
        display_.ToggleFullscreen();
        forcePresent_ = true;
        return false;
      }
      if (running_) {
        // SDL's scancodes are the keys' HID usages.
        const auto usage = static_cast<uint16_t>(sc);
        const pc::set1::Bytes bytes = keyboard_.Down(usage);
        link_.SendKeyBytes(bytes.bytes, bytes.count, hold_.Down(usage, link_.Now()));
        return false;
      }
      // At the prompt that follows the program a key means going on; the shift keys alone
      // do nothing there, and a key held from the show only repeats.
      if (!event.key.repeat && !IsModifier(sc)) {
        code = exitCode_;
        return true;
      }
      return false;
    }
    case SDL_KEYUP: {
      const SDL_Scancode sc = event.key.keysym.scancode;
      if (sc < 0 || sc >= SDL_NUM_SCANCODES) return false;
      if (taken_[sc]) {
        taken_[sc] = false;
        return false;
      }
      if (running_) {
        const auto usage = static_cast<uint16_t>(sc);
        const pc::set1::Bytes bytes = keyboard_.Up(usage);
        link_.SendKeyBytes(bytes.bytes, bytes.count, hold_.Up(usage, link_.Now()));
      }
      return false;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) display_.Invalidate();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_EXPOSED)
        forcePresent_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      display_.Invalidate();
      forcePresent_ = true;
      return false;
    default:
      return false;
  }
}

void WindowLoop::Present(uint64_t now, render::Phases phases) {
  ++presents_;
  if (dumpPath_.empty()) {
    display_.Show(screen_, phases);
    return;
  }
  FrameDump dump;
  dump.windowId = display_.NativeWindowId();
  dump.sequence = presents_;
  dump.timeUs = now;
  dump.outputWidth = display_.outputWidth();
  dump.outputHeight = display_.outputHeight();
  dump.cursorRow = screen_.cursor.row;
  dump.cursorColumn = screen_.cursor.column;
  dump.cursorStart = screen_.cursor.start;
  dump.cursorEnd = screen_.cursor.end;
  dump.cursorHidden = screen_.cursor.hidden ? 1 : 0;
  dump.running = running_ ? 1 : 0;
  dump.exitCode = static_cast<uint8_t>(exitCode_);
  dump.fullscreen = display_.Fullscreen() ? 1 : 0;
  dump.throughTexture = display_.UsesTexture() ? 1 : 0;
  dump.cells = screen_.cells;
  dump.glyphs = screen_.glyphs;
  for (size_t i = 0; i < 16; ++i) {
    dump.colours[3 * i] = screen_.palette[i].r;
    dump.colours[3 * i + 1] = screen_.palette[i].g;
    dump.colours[3 * i + 2] = screen_.palette[i].b;
  }
  dump.blink = screen_.blink ? 1 : 0;
  dump.cellWidth = static_cast<uint8_t>(screen_.cellWidth);
  WriteFrameDump(dumpPath_, dump);
  display_.Show(screen_, phases);
  // The size may have changed under the present.
  dump.outputWidth = display_.outputWidth();
  dump.outputHeight = display_.outputHeight();
  dump.fullscreen = display_.Fullscreen() ? 1 : 0;
  dump.presented = 1;
  WriteFrameDump(dumpPath_, dump);
}

// SDL falls back on drivers that draw into memory nobody sees; without a window system the
// program has nowhere to be shown. A driver named in SDL_VIDEODRIVER is taken as it is.
bool StartVideo(std::string& reason) {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    reason = SDL_GetError();
    return false;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (!reason.empty()) reason += "; ";
    reason += SDL_GetError();
  }
  if (reason.empty()) reason = "no video driver for a window system";
  return false;
}

int RunWindow(const show::Show& show, RendererProbe& probe) {
  WindowDisplay display;
  std::string error;
  // A child that has not answered within two seconds is stuck; the renderer is asked then.
  if (!display.Open(probe.Wait(2000), error)) {
    std::fprintf(stderr, "glowbug-window: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  // Keys are keys here, not text: no input method gets between them and the keyboard.
  SDL_StopTextInput();
  WatchWindow(display.NativeWindowId());
  const uint32_t changedEvent = SDL_RegisterEvents(1);

  pc::Config config = show::ShowConfig(show);
  config.clock = pc::Clock::Kind::Real;
  // The VGA's own character set until the program loads one: the prompt in ordinary shapes.
  config.romFont = TextFont;
  pc::Machine machine(config);
  WindowLoop host(display, machine, changedEvent);
  return host.Run();
}

}  // namespace
}  // namespace window

int main(int argc, char** argv) {
  files::CheckStandardOutputAtExit("glowbug-window");
  window::Options options;
  command_line::OptionParser parser = window::OptionParser(options);
  const command_line::OptionParser::Outcome outcome = parser.Parse(argc, argv);
  if (outcome != command_line::OptionParser::Outcome::Run) return parser.Answer(outcome);
  show::Show show;
  if (!show::LoadShow("glowbug-window", options.show, show)) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  window::RendererProbe probe;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) probe.Start(window::StartVideo);
  std::string reason;
  window::PrepareWindowWatch();
  if (!window::StartVideo(reason)) {
    std::fprintf(stderr, "glowbug-window: cannot open a window: %s\n", reason.c_str());
    SDL_Quit();
    return 1;
  }
  const int code = window::RunWindow(show, probe);
  // SDL's cleanup of a window another client destroyed reaches the X server as requests on a
  // window that no longer exists, whose errors come back after SDL has put Xlib's default
  // handler (exit(1)) back; the server frees the rest of the connection when the process ends.
  if (window::WindowGone()) return code;
  SDL_Quit();
  return code;
}

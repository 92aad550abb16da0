#include "hosts/window/renderer_probe.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace window {

namespace {

constexpr char CpuByte = 'c', GpuByte = 'g';

// An X server without DRI2 or DRI3 cannot hand a client a GPU's buffers: Mesa draws there on
// the CPU (or asks the server to, which draws on its own CPU, as Xvfb does). Whether a
// server has either is one round trip, where making a context takes tens of milliseconds.
bool XServerWithoutDri() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && std::strcmp(driver, "x11") != 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  int opcode = 0, event = 0, error = 0;
  const bool dri = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                   XQueryExtension(display, "DRI2", &opcode, &event, &error);
  XCloseDisplay(display);
  return !dri;
#else
  return false;
#endif
}

[[noreturn]] void Probe(RendererProbe::StartVideo startVideo, int answer) {
  char byte = 0;
  std::string reason;
  if (XServerWithoutDri()) {
    byte = CpuByte;
  } else if (startVideo(reason)) {
    SDL_Window* window = SDL_CreateWindow("Glowbug", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer != nullptr) byte = DrawnByCpu(renderer) ? CpuByte : GpuByte;
  }
  if (byte != 0 && write(answer, &byte, 1) != 1) byte = 0;
  // No cleanup: the X server frees the connection and its window when the process goes, and
  // the parent's exit handlers are not this process's to run.
  _exit(byte != 0 ? 0 : 1);
}

}  // namespace

bool DrawnByCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft) != nullptr) return true;
  return false;
}

RendererProbe::~RendererProbe() {
  if (child_ > 0) Wait(0);
}

void RendererProbe::Start(StartVideo startVideo) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    Probe(startVideo, ends[1]);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  child_ = child;
  answer_ = ends[0];
}

RendererProbe::Answer RendererProbe::Wait(int timeoutMs) {
  if (child_ <= 0) return Answer::Unknown;
  char byte = 0;
  pollfd wait{answer_, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&wait, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || read(answer_, &byte, 1) != 1) {
    byte = 0;
    kill(child_, SIGKILL);
  }
  close(answer_);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  answer_ = -1;
  if (byte == CpuByte) return Answer::Cpu;
  if (byte == GpuByte) return Answer::Gpu;
  return Answer::Unknown;
}

}  // namespace window

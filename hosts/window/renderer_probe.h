// Whether OpenGL on this display is drawn by the CPU (Mesa's llvmpipe or softpipe, as under
// Xvfb, in a virtual machine or without a GPU driver), learnt in a child process. Asking in
// the process itself loads Mesa, which stays loaded however the renderer goes (about 70 MB and
// a thread per core for the rest of the run, though the picture then goes through the
// window's own image); the child takes all of that with it when it exits.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <string>

namespace window {

// Whether `renderer` is OpenGL on a rasterizer that runs on the CPU.
bool DrawnByCpu(SDL_Renderer* renderer);

class RendererProbe {
 public:
  enum class Answer { Cpu, Gpu, Unknown };
  using StartVideo = bool (*)(std::string& reason);

  RendererProbe() = default;
  ~RendererProbe();
  RendererProbe(const RendererProbe&) = delete;
  RendererProbe& operator=(const RendererProbe&) = delete;

  // Forks the child, which starts SDL's video through `startVideo`, opens a hidden window and
  // the renderer SDL would choose, and answers. Call it before the process starts a thread or
  // SDL: the child runs on a copy of this one, so it runs at the same time as the parent's own
  // start-up.
  void Start(StartVideo startVideo);
  // The child's answer, waited for at most `timeoutMs`; Unknown when it was not started,
  // failed, or took too long (then it is killed).
  Answer Wait(int timeoutMs);

 private:
  pid_t child_ = -1;
  int answer_ = -1;  // the read end of the child's pipe
};

}  // namespace window

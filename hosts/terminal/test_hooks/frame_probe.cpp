/*
 * Logs a run as text lines to the file or device named in the environment. FromEnvironment opens
 * it and starts the clock, TakeSignals claims the two user signals, and Frame and State then
 * append lines through Put. The signal handlers only set flags; HoldIfAsked acts on them later,
 * outside signal context.
 */
#include "hosts/terminal/test_hooks/frame_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "hosts/terminal/tty/tty_signals.h"

namespace terminal {

namespace {

std::atomic<bool> HoldAsked{false}, Released{false};

void OnHold(int) {
  HoldAsked = true;
}
void OnRelease(int) {
  Released = true;
}

uint64_t MonotonicUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

// User plus system time of the whole process since it began, not since the probe was made, so
// compare two frames by their difference.
uint64_t CpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto us = [](const timeval& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_usec);
  };
  return us(u.ru_utime) + us(u.ru_stime);
}

void AppendHex(std::string& out, const uint8_t* data, size_t count) {
  static const char Digits[] = "0123456789abcdef";
  for (size_t i = 0; i < count; ++i) {
    out += Digits[data[i] >> 4];
    out += Digits[data[i] & 15];
  }
}

}  // namespace

std::unique_ptr<FrameProbe> FrameProbe::FromEnvironment() {
  const char* path = std::getenv("GLOWBUG_PROBE");
  if (path == nullptr || *path == '\0') return nullptr;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  // A path that cannot be opened also gives null, without a message, so the run goes on unprobed.
  if (fd < 0) return nullptr;
  return std::unique_ptr<FrameProbe>(new FrameProbe(fd));
}

FrameProbe::FrameProbe(int fd) : fd_(fd), startUs_(MonotonicUs()) {}

// Must run after InstallSignalHandlers, which would otherwise turn SIGUSR1 and SIGUSR2 back into
// terminating signals.
void FrameProbe::TakeSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnHold;
  sigaction(SIGUSR1, &action, nullptr);
  action.sa_handler = OnRelease;
  sigaction(SIGUSR2, &action, nullptr);
}

FrameProbe::~FrameProbe() {
  close(fd_);
}

void FrameProbe::Put(const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void FrameProbe::Frame(const pc::Machine& machine, size_t bytes) {
  Put("frame model_us=" + std::to_string(machine.Now()) +
      " wall_us=" + std::to_string(MonotonicUs() - startUs_) +
      " cpu_us=" + std::to_string(CpuUs()) + " bytes=" + std::to_string(bytes) + "\n");
}

void FrameProbe::State(const pc::Machine& machine, const char* tag) {
  const pc::CursorState c = machine.Cursor();
  std::string line = std::string("state ") + tag + " model_us=" + std::to_string(machine.Now()) +
                     " cursor=" + std::to_string(c.row) + "," + std::to_string(c.column) + "," +
                     std::to_string(c.start) + "," + std::to_string(c.end) + "," +
                     (c.hidden ? "1" : "0") + " cells=";
  // 80 x 25 cells of 2 bytes, so 8000 hex digits.
  AppendHex(line, machine.TextPage(), 4000);
  line += " glyphs=";
  for (int g = 0; g < 256; ++g) AppendHex(line, machine.vga().Glyph(g), 16);
  line += "\n";
  Put(line);
}

void FrameProbe::HoldIfAsked(const pc::Machine& machine) {
  if (!HoldAsked.exchange(false)) return;
  // Cleared before the state line goes out, because a watcher may send SIGUSR2 as soon as it has
  // read that line; clearing it later would lose the release and keep the show held.
  Released = false;
  State(machine, "hold");
  // Sleeping 5 ms at a time bounds the delay when a signal lands between the test and the sleep.
  const timespec pause{0, 5000000};
  while (!Released.load() && TerminatePending() == 0) nanosleep(&pause, nullptr);
  Released = false;
}

}  // namespace terminal

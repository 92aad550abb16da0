#include "bench/support/program_in_pty.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

double ProcessCpuSeconds(pid_t pid) {
  if (pid <= 0) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", pid);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  unsigned long long ns = 0;
  const bool read = std::fscanf(f, "%llu", &ns) == 1;
  std::fclose(f);
  return read ? static_cast<double>(ns) / 1e9 : -1;
}

ProgramInPty::ProgramInPty(const char* program) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  child_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (child_ < 0) return;
  if (child_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The answer to its question for the device attributes, at once: a VT220 without pictures.
  const char answer[] = "\x1b[?62c";
  [[maybe_unused]] const ssize_t w = write(master_, answer, sizeof answer - 1);
  drain_ = std::thread([this] {
    char buffer[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
    }
  });
}

ProgramInPty::~ProgramInPty() {
  if (child_ > 0 && !reaped_) {
    kill(child_, SIGTERM);
    // Its last writes go into the pty while the drain still reads, so that it never blocks.
    int status = 0;
    waitpid(child_, &status, 0);
  }
  stop_ = true;
  if (drain_.joinable()) drain_.join();
  if (master_ >= 0) close(master_);
}

bool ProgramInPty::Running() const {
  int status = 0;
  if (child_ <= 0 || reaped_) return false;
  reaped_ = waitpid(child_, &status, WNOHANG) != 0;
  return !reaped_;
}

}  // namespace bench

// A program in a pseudo-terminal (80x25 unless told), its output read and thrown away, for
// figures of the processor time glowbug takes while its band runs, and of what the least
// program that writes a frame as often takes.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// The processor time of all of a process's threads, as the scheduler counts it
// (/proc/PID/task/*/schedstat, in nanoseconds): the clock ticks of /proc/PID/stat are 10 ms,
// too coarse for a fraction of a percent over seconds. Negative when the process is gone.
double ProcessCpuSeconds(pid_t pid);

// The terminal a program is started in.
struct PtyTerminal {
  int columns = 80, rows = 25;
  int pixelWidth = 0, pixelHeight = 0;  // TIOCGWINSZ's pixel fields
  // The answer to glowbug's start-up questions (they end on the device attributes): a VT220
  // without pictures.
  const char* answer = "\x1b[?62c";
};

class ProgramInPty {
 public:
  // Starts `program` with `arguments`, TERM=xterm-256color and 24-bit colour, answers
  // glowbug's start-up question and reads what it writes from then on.
  explicit ProgramInPty(const char* program, const std::vector<std::string>& arguments = {},
                        const PtyTerminal& terminal = {});
  ~ProgramInPty();  // SIGTERM, then waits for it
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  bool Started() const { return child_ > 0; }
  // Still in its band: a program that ended would pass for a thrifty one.
  bool Running() const;
  double CpuSeconds() const { return ProcessCpuSeconds(child_); }

 private:
  pid_t child_ = -1;
  mutable bool reaped_ = false;
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

}  // namespace bench

/*
 * Runs a program on the slave side of a pty while a background thread empties the master side, and
 * reads its processor time from /proc. The child is reaped once, either by Running or by the
 * destructor, and the two share a flag for it. The drain thread outlives the child and ends before
 * the master is closed.
 */
#include "bench/support/program_in_pty.h"

#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// Adds up the first schedstat field of each thread, its nanoseconds on a processor: threads at
// 1,200,000,000 and 300,000,000 give 1.5. If no thread could be read the result is -1, which keeps
// a vanished process apart from one that used no time.
double ProcessCpuSeconds(pid_t pid) {
  if (pid <= 0) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", pid);
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return -1;
  unsigned long long total = 0;
  bool any = false;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    char stat[320];
    std::snprintf(stat, sizeof stat, "/proc/%d/task/%s/schedstat", pid, task->d_name);
    FILE* f = std::fopen(stat, "r");
    if (f == nullptr) continue;  // a thread that has just ended
    unsigned long long ns = 0;
    if (std::fscanf(f, "%llu", &ns) == 1) {
      total += ns;
      any = true;
    }
    std::fclose(f);
  }
  closedir(tasks);
  return any ? static_cast<double>(total) / 1e9 : -1;
}

ProgramInPty::ProgramInPty(const char* program, const std::vector<std::string>& arguments,
                           const PtyTerminal& terminal) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(terminal.columns);
  ws.ws_row = static_cast<unsigned short>(terminal.rows);
  ws.ws_xpixel = static_cast<unsigned short>(terminal.pixelWidth);
  ws.ws_ypixel = static_cast<unsigned short>(terminal.pixelHeight);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  child_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (child_ < 0) return;
  if (child_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    execv(program, argv.data());
    _exit(127);
  }
  // The answer to its questions, at once.
  [[maybe_unused]] const ssize_t w = write(master_, terminal.answer, std::strlen(terminal.answer));
  drain_ = std::thread([this] {
    char buffer[65536];
    while (!stop_) {
      // The 20 ms limit lets the loop notice stop_ even when the program writes nothing.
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
  // Joined before the close, so the thread never polls a descriptor number that has been closed or
  // reused.
  if (drain_.joinable()) drain_.join();
  if (master_ >= 0) close(master_);
}

bool ProgramInPty::Running() const {
  int status = 0;
  if (child_ <= 0 || reaped_) return false;
  // With WNOHANG, 0 means still running. Any other result is remembered, so the destructor won't
  // signal a process number that may by then belong to another process.
  reaped_ = waitpid(child_, &status, WNOHANG) != 0;
  return !reaped_;
}

}  // namespace bench

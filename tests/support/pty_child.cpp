/*
 * Starts a program on the slave side of a new pseudo-terminal and keeps the master descriptor for
 * the test. The argument and environment arrays are built first, then the process forks and execs.
 * Polling, waiting and destruction share the pid, the reaped flag and the saved status, so a child
 * is reaped once and its status can be asked for again.
 */
#include "tests/support/pty_child.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace testing_support {
namespace {

winsize WindowSize(const PtySize& size) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(size.columns);
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_xpixel = static_cast<unsigned short>(size.xPixels);
  ws.ws_ypixel = static_cast<unsigned short>(size.yPixels);
  return ws;
}

std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The child's environment, made before the fork: after it only exec-safe calls are made.
std::vector<std::string> Environment(const PtyStart& start) {
  // Names to set are dropped from the inherited entries too, so a variable never appears twice; a
  // name both set and unset stays out.
  std::vector<std::string> names = start.unset;
  for (const auto& [name, value] : start.set) names.push_back(name);
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (std::find(names.begin(), names.end(), NameOf(entry)) == names.end()) out.push_back(entry);
  }
  for (const auto& [name, value] : start.set)
    if (std::find(start.unset.begin(), start.unset.end(), name) == start.unset.end())
      out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into `strings`, which must outlive them unchanged; the closing null ends the
// array for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

PtyStart InTerminal(std::vector<std::string> argv, PtySize size) {
  PtyStart start;
  start.argv = std::move(argv);
  start.size = size;
  start.set = {{"TERM", "xterm-256color"}};
  start.unset = {"TMUX", "STY"};
  return start;
}

PtyChild::PtyChild(const PtyStart& start) {
  std::vector<std::string> argv = start.argv, environment = Environment(start);
  std::vector<char*> argvPointers = Pointers(argv), environmentPointers = Pointers(environment);
  int err = -1;
  if (!start.stderrPath.empty()) {
    // Close-on-exec keeps this descriptor from the program; the copy dup2 makes on standard error
    // lacks the flag and survives. A failed open leaves pid_ at -1, so started() is false.
    err = open(start.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0) return;
  }
  winsize ws = WindowSize(start.size);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (start.noCoreFile) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
    }
    if (err >= 0) dup2(err, STDERR_FILENO);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    // A failed exec shows up as exit code 127, with started() still true. _exit skips the exit
    // handlers and stdio buffers inherited from the test.
    _exit(127);
  }
  if (err >= 0) close(err);
}

PtyChild::~PtyChild() {
  // After reaping, the kernel may give the pid to another process, so only an unreaped child is
  // killed.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    WaitForEnd();
  }
  if (master_ >= 0) close(master_);
}

bool PtyChild::Ended(int& status) {
  // WNOHANG makes waitpid return 0 while the child runs, which leaves `status` untouched.
  if (!reaped_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  if (reaped_) status = status_;
  return reaped_;
}

int PtyChild::WaitForEnd() {
  while (!reaped_ && pid_ > 0) {
    // A signal handler can interrupt the wait, which is then retried; other errors end it with
    // status_ as it was, -1 at first.
    if (waitpid(pid_, &status_, 0) == pid_)
      reaped_ = true;
    else if (errno != EINTR)
      break;
  }
  return status_;
}

void PtyChild::Resize(const PtySize& size) {
  const winsize ws = WindowSize(size);
  ioctl(master_, TIOCSWINSZ, &ws);
}

}  // namespace testing_support

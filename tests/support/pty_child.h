// A program run in a pseudo-terminal of a given size, as a terminal runs it: the test holds
// the pty's other end, reads what the program writes there and types into it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct PtySize {
  int columns = 80, rows = 25;
  // The window's size in pixels, as a terminal tells it (0: not told).
  int xPixels = 0, yPixels = 0;
};

struct PtyStart {
  std::vector<std::string> argv;  // argv[0] is the program's path
  PtySize size;
  // Over the test's own environment: variables set, then variables removed.
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
  std::string stderrPath;   // empty: standard error is the pty, as standard output is
  bool noCoreFile = false;  // a crash on purpose leaves no core file
};

// What a terminal emulator that is no multiplexer gives a program: TERM=xterm-256color, and
// no TMUX or STY inherited from the shell the tests run in.
PtyStart InTerminal(std::vector<std::string> argv, PtySize size = {});

class PtyChild {
 public:
  explicit PtyChild(const PtyStart& start);
  // A child still running is killed (SIGKILL) and reaped; the pty is closed.
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }

  // True, with its wait status, once the child has ended; never waits.
  bool Ended(int& status);
  // Its wait status, waiting for its end.
  int WaitForEnd();
  // A new size: the kernel sends SIGWINCH to the pty's foreground group.
  void Resize(const PtySize& size);

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace testing_support

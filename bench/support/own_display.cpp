/*
 * Forks an Xvfb server, reads the display number it reports through a pipe, and only then changes
 * $DISPLAY. A failure on the way leaves $DISPLAY alone and sets the error text, while the
 * destructor still ends a server that was started.
 */
#include "bench/support/own_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace bench {

OwnDisplay::OwnDisplay() {
  if (const char* display = std::getenv("DISPLAY")) {
    previous_ = display;
    hadPrevious_ = true;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error_ = "no pipe for Xvfb's display number";
    return;
  }
  server_ = fork();
  if (server_ == 0) {
    dup2(ends[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a child that dies early ends the read at once instead of using
  // up the 20-second wait.
  close(ends[1]);
  std::string number;
  // Xvfb writes the number once it takes clients; on a loaded machine that can take seconds.
  for (;;) {
    pollfd wait{ends[0], POLLIN, 0};
    if (poll(&wait, 1, 20000) <= 0) break;
    char c = 0;
    if (read(ends[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ends[0]);
  if (server_ < 0 || number.empty()) {
    error_ = server_ < 0 ? "cannot start Xvfb" : "Xvfb did not say its display number";
    return;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

OwnDisplay::~OwnDisplay() {
  // The check matters: kill with -1 would signal every process it may.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  if (hadPrevious_)
    setenv("DISPLAY", previous_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace bench

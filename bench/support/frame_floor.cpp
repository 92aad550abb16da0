// glowbug-frame-floor: the least a terminal show of 28 ms frames can cost, the floor under
// glowbug's figure: a wait to each frame's deadline in ppoll on the terminal and a wake pipe,
// as glowbug waits, then one write of the band's mean frame in 24-bit colour (46 bytes).
// What it takes is the kernel's: the timer, the wake-up, the pty write.
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

int main() {
  char frame[46];
  std::memset(frame, 'x', sizeof frame);
  int wake[2];
  if (pipe(wake) != 0) return 1;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += 28'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{next.tv_sec - now.tv_sec, next.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
      left.tv_nsec += 1'000'000'000;
      --left.tv_sec;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (left.tv_sec >= 0) ppoll(fds, 2, &left, nullptr);
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char in[64];
      if (read(STDIN_FILENO, in, sizeof in) <= 0) return 0;
    }
    if (write(STDOUT_FILENO, frame, sizeof frame) < 0) return 0;
  }
}

#include "hosts/terminal/tty/tty.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "hosts/terminal/tty/tty_signals.h"

namespace terminal {

namespace {

uint64_t MonotonicMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

Tty::~Tty() {
  if (lent_) {
    fcntl(fd_, F_SETFL, foundFlags_);
    if (foundNoDelay_ >= 0)
      setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &foundNoDelay_, sizeof foundNoDelay_);
  } else if (fd_ >= 0)
    close(fd_);
}

bool Tty::Open() {
  // A descriptor of its own, so that O_NONBLOCK touches no one else's.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (!isatty(fd_)) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool Tty::Adopt(int fd) {
  if (!isatty(fd)) return false;
  fd_ = fd;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool Tty::AdoptConnection(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  socket_ = S_ISSOCK(st.st_mode);
  if (!socket_ && !isatty(fd)) return false;
  foundFlags_ = fcntl(fd, F_GETFL);
  if (foundFlags_ < 0) return false;
  fd_ = fd;
  lent_ = true;
  fcntl(fd_, F_SETFL, foundFlags_ | O_NONBLOCK);
  // On TCP each frame goes out as written: with Nagle's rule a write waits for the ACK of
  // the one before, which a caller delays (40 ms on Linux, up to 200 ms on Windows), so the
  // first frame came 40 ms after the opening's few bytes in SyncTERM and the band's frames
  // could bunch. The BBS's own setting is put back at the end.
  socklen_t length = sizeof foundNoDelay_;
  if (socket_ && getsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &foundNoDelay_, &length) == 0) {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  } else {
    foundNoDelay_ = -1;
  }
  return true;
}

void Tty::EnterRaw() {
  if (socket_) return;
  if (!haveFound_) {
    if (tcgetattr(fd_, &found_) != 0) throw TerminalGone{};
    haveFound_ = true;
  }
  termios raw = found_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  while (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    if (errno != EINTR) throw TerminalGone{};
  }
}

void Tty::RestoreModes() {
  if (!haveFound_) return;
  while (tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
  }
}

void Tty::DiscardInput() {
  if (!socket_) tcflush(fd_, TCIFLUSH);
}

void Tty::Drain() {
  if (!socket_) tcdrain(fd_);
}

void Tty::Write(std::string_view bytes, bool throwing, int patienceMs) {
  cutShort_ = false;
  // 0 means no deadline. Once set, later progress does not move it: with 1000 ms of patience and a
  // first stall at 5000 on the way out, the write gives up from 6000 on if the terminal is blocked
  // then.
  uint64_t giveUpAt = 0;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      cutShort_ = true;
      if (throwing) throw TerminalGone{};
      return;
    }
    // The terminal takes nothing now: wait for it, or for a signal.
    if ((TerminatePending() != 0 || !throwing) && giveUpAt == 0)
      giveUpAt = MonotonicMs() + static_cast<uint64_t>(patienceMs);
    if (giveUpAt != 0 && MonotonicMs() >= giveUpAt) {
      cutShort_ = true;
      if (throwing) throw ExitRequest{TerminatePending()};
      return;
    }
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
    // The 50 ms limit brings the loop back to check the deadline.
    const int timeout = giveUpAt != 0 ? 50 : -1;
    const int r = poll(fds, wakeFd_ >= 0 ? 2 : 1, timeout);
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      cutShort_ = true;
      if (throwing) throw TerminalGone{};
      return;
    }
    if (r > 0 && (fds[1].revents & POLLIN) && giveUpAt == 0) {
      // A signal: only a terminating one changes anything here, by setting the patience.
      if (TerminatePending() != 0) {
        giveUpAt = MonotonicMs() + static_cast<uint64_t>(patienceMs);
      } else {
        // Others wait for the host; keep the pipe from waking this poll again and again.
        char drain[64];
        // Only the pipe is emptied; the signal flags stay set for TakeSignals.
        [[maybe_unused]] const ssize_t d = read(wakeFd_, drain, sizeof drain);
      }
    }
  }
}

// The capacity must be above 0: a read of no bytes returns 0 and would count as the terminal's
// end.
size_t Tty::Read(uint8_t* buffer, size_t capacity) {
  for (;;) {
    const ssize_t n = read(fd_, buffer, capacity);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) throw TerminalGone{};  // the other side closed
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    throw TerminalGone{};
  }
}

// A signal alone ends the wait with false. The pipe is not emptied here, so later waits return at
// once until TakeSignals has drained it.
bool Tty::WaitInput(uint64_t timeoutUs) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const timespec timeout{static_cast<time_t>(timeoutUs / 1000000),
                         static_cast<long>(timeoutUs % 1000000 * 1000)};
  const int r = ppoll(fds, wakeFd_ >= 0 ? 2 : 1, &timeout, nullptr);
  if (r <= 0) return false;
  return (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Tty::Size(int& columns, int& rows) const {
  winsize ws{};
  // A socket tells no size: the PC's 80x25, which a BBS's caller has.
  if (!socket_ && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = 80;
    rows = 25;
  }
}

void Tty::PixelSize(int& width, int& height) const {
  winsize ws{};
  const bool told =
      !socket_ && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
  width = told ? ws.ws_xpixel : 0;
  height = told ? ws.ws_ypixel : 0;
}

}  // namespace terminal

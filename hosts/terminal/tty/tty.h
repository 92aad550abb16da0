// The controlling terminal, opened on its own (standard output is never touched): raw mode
// and the exact modes found, restored on every way out; writes that loop on EAGAIN without
// spinning; reads and waits that end the program when the terminal goes away.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

// The terminal hung up or went away (EIO, end of file): nothing more can be shown.
struct TerminalGone {};
// A terminating signal: once the terminal is restored the program ends by that signal, as
// if it had not been caught (a shell's $? is 128 + its number).
struct ExitRequest {
  int signal;
};

class Tty {
 public:
  Tty() = default;
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Opens /dev/tty; false when the process has no controlling terminal.
  bool Open();
  // Takes a terminal descriptor opened elsewhere (a pty of a benchmark), made non-blocking.
  bool Adopt(int fd);
  // Takes the connection a BBS hands a door: a socket, or a terminal (a pty with no
  // controlling terminal, a serial line). A socket has no modes, and none is asked of it.
  // Non-blocking while in use, TCP_NODELAY on a TCP connection; at the end its flags and
  // that option are as found and it stays open, the BBS's again. False for anything else.
  bool AdoptConnection(int fd);
  bool socket() const { return socket_; }
  int fd() const { return fd_; }

  // Keeps the modes as found (the first time) and switches to raw mode: no echo, no line
  // editing, no signals from keys, no flow control, no output processing, 8-bit input.
  void EnterRaw();
  // The modes exactly as found.
  void RestoreModes();
  // Typed-ahead input the program has not read is thrown away (a socket's is left).
  void DiscardInput();
  // Waits until the terminal has taken everything written (a socket's kernel sends it on).
  void Drain();
  const termios* foundModes() const { return haveFound_ ? &found_ : nullptr; }

  // Writes everything, waiting on the terminal (never spinning) while it takes nothing.
  // A terminating signal that comes meanwhile gives up after `patienceMs` and throws
  // ExitRequest; the terminal going away throws TerminalGone. With `throwing` false it
  // gives up silently instead (the way out, which must not stop halfway).
  void Write(std::string_view bytes, bool throwing = true, int patienceMs = 1000);
  // True when the last Write stopped in the middle of its bytes.
  bool cutShort() const { return cutShort_; }

  // The bytes there are now, at most `capacity`; 0 when none. Throws TerminalGone.
  size_t Read(uint8_t* buffer, size_t capacity);
  // Waits up to `timeoutUs` for input, a signal or the terminal's end; true when there
  // is input (or the terminal ended, which the next Read tells).
  bool WaitInput(uint64_t timeoutUs);

  // Columns and rows; 80x25 when the terminal does not tell.
  void Size(int& columns, int& rows) const;
  // The text area in pixels as the terminal told the kernel; 0 x 0 when it did not.
  void PixelSize(int& width, int& height) const;

 private:
  int fd_ = -1;
  int wakeFd_ = -1;
  termios found_{};
  bool haveFound_ = false;
  bool cutShort_ = false;
  bool socket_ = false;
  // A connection lent by a BBS: closed by no one here, its file flags put back.
  bool lent_ = false;
  int foundFlags_ = 0;
  // A TCP connection's TCP_NODELAY as found; -1 for any other connection.
  int foundNoDelay_ = -1;

 public:
  void SetWakeFd(int fd) { wakeFd_ = fd; }
};

}  // namespace terminal

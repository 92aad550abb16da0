#include "hosts/terminal/tty/tty_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace terminal {

namespace {

std::atomic<int> Terminate{0};
std::atomic<bool> Stop{false}, Resumed{false}, Resized{false};
std::atomic<int> Interrupts{0};
// Set by every handler before it writes the wake pipe: the pipe is read only when it holds
// something, not at every look at the flags (that is twice a frame).
std::atomic<bool> Woken{false};
int WakeRead = -1, WakeWrite = -1;

// For the fatal faults: kept in plain storage that a handler may read.
int EmergencyFd = -1;
termios EmergencyModes;
bool HaveEmergencyModes = false;
// Room for a sixel picture's erase, a few bytes for each of its rows.
char EmergencyBytes[8192];
size_t EmergencyLength = 0;
void (*EmergencyHook)() = nullptr;

void Wake() {
  Woken = true;
  if (WakeWrite >= 0) {
    const char byte = 1;
    const int saved = errno;
    // A full pipe is awake already.
    [[maybe_unused]] const ssize_t n = write(WakeWrite, &byte, 1);
    errno = saved;
  }
}

void OnSignal(int signal) {
  switch (signal) {
    case SIGTSTP:
      Stop = true;
      break;
    case SIGCONT:
      Resumed = true;
      break;
    case SIGWINCH:
      Resized = true;
      break;
    case SIGINT:
      ++Interrupts;
      break;
    default: {
      int expected = 0;
      Terminate.compare_exchange_strong(expected, signal);
      break;
    }
  }
  Wake();
}

void OnFatal(int signal) {
  EmergencyRestore();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  // Started under nohup: the hang-up stays ignored, and the terminal's end shows as EIO.
  struct sigaction before {};
  if (signal == SIGHUP && sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait or a write comes back with EINTR and looks at the flags.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

int InstallSignalHandlers() {
  int fds[2];
  if (WakeRead < 0 && pipe(fds) == 0) {
    WakeRead = fds[0];
    WakeWrite = fds[1];
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int s : {SIGTSTP, SIGCONT, SIGWINCH, SIGINT}) Handle(s, OnSignal);
  // Every other signal whose default action ends the process, the real-time ones among
  // them; SIGKILL and SIGSTOP nobody can catch.
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ,
                SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT})
    Handle(s, OnSignal);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Handle(s, OnSignal);
  // The faults: the machine's state is not to be trusted, so the handler restores at once.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) Handle(s, OnFatal);
  return WakeRead;
}

PendingSignals TakeSignals() {
  if (WakeRead >= 0 && Woken.exchange(false)) {
    char drain[64];
    while (read(WakeRead, drain, sizeof drain) > 0) {
    }
  }
  PendingSignals p;
  p.terminate = Terminate.exchange(0);
  p.stop = Stop.exchange(false);
  p.resumed = Resumed.exchange(false);
  p.resized = Resized.exchange(false);
  p.interrupts = Interrupts.exchange(0);
  return p;
}

int TerminatePending() {
  return Terminate.load();
}

void StopAsTstpWould() {
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t tstp, old;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &old);
  raise(SIGTSTP);
  // Here again after SIGCONT.
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

void EndBySignal(int signal) {
  // Ended on purpose, after everything is put back: nothing for a core file to show.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

void SetEmergencyRestore(int fd, const termios* modes, const char* bytes, size_t length) {
  EmergencyFd = fd;
  if (modes != nullptr) {
    EmergencyModes = *modes;
    HaveEmergencyModes = true;
  }
  EmergencyLength = length < sizeof EmergencyBytes ? length : sizeof EmergencyBytes;
  std::memcpy(EmergencyBytes, bytes, EmergencyLength);
}

void SetEmergencyHook(void (*hook)()) {
  EmergencyHook = hook;
}

void EmergencyRestore() {
  // Once: std::terminate restores and then aborts, and the abort comes here again.
  static std::atomic<bool> restored{false};
  if (EmergencyFd < 0 || restored.exchange(true)) return;
  const int fd = EmergencyFd;
  // A terminal that takes nothing for a moment (EAGAIN) is waited for, a little: a cursor
  // left hidden is the usual casualty of giving up at once.
  size_t done = 0;
  for (int tries = 0; done < EmergencyLength && tries < 20; ++tries) {
    const ssize_t n = write(fd, EmergencyBytes + done, EmergencyLength - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 50);
  }
  if (HaveEmergencyModes) tcsetattr(fd, TCSANOW, &EmergencyModes);
  if (EmergencyHook != nullptr) EmergencyHook();
}

}  // namespace terminal

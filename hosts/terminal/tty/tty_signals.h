// The signals the terminal host answers, noted by async-signal-safe handlers and taken by the
// host between frames; a pipe wakes any wait. Fatal faults restore the terminal from the
// handler itself, with what was put aside for that, and then end the process as they would.
#pragma once

#include <termios.h>

#include <cstddef>

namespace terminal {

struct PendingSignals {
  int terminate = 0;     // a signal whose default action ends the process: its number
  bool stop = false;     // SIGTSTP
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
  int interrupts = 0;    // SIGINT from outside
};

// Installs the handlers; the read end of the wake pipe, or -1.
int InstallSignalHandlers();
// What came since the last call; drains the wake pipe.
PendingSignals TakeSignals();
// The terminating signal that came and is not taken yet, or 0.
int TerminatePending();
// Ends the process by `signal` as its default action would (without a core file); returns
// only if the signal does not end it.
void EndBySignal(int signal);
// Stops the process as SIGTSTP's default would; returns once it is continued.
void StopAsTstpWould();

// Put aside for a fatal fault: the terminal, its modes as found and the bytes that reset it.
void SetEmergencyRestore(int fd, const termios* modes, const char* bytes, size_t length);
// Also called on the way out of a fatal fault, after the bytes and the modes: a restore of
// more than the tty (a console's font), made of async-signal-safe calls only.
void SetEmergencyHook(void (*hook)());
// Restores from what was put aside, with async-signal-safe calls only.
void EmergencyRestore();

}  // namespace terminal

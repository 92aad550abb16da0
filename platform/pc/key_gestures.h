// Key gestures: key presses, typing, Ctrl-Break and Ctrl-C as the set-1 bytes a PC keyboard
// sends for them, for scripted runs and for live hosts alike (a terminal's SIGINT is a
// Ctrl-Break), queued on a machine at a given moment (milliseconds)
// or at a given service call of the program (then each later byte of the gesture comes one
// call after the one before it, so that the gesture spans the same steps of the program).
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

struct When {
  uint64_t value = 0;  // milliseconds, or the service call counted from 1
  bool atCall = false;
};

// A key goes down and comes up `holdMs` later. `code` is its make code, an extended key with
// its E0h prefix in the high byte (E048h: the grey Up arrow).
void QueueKeyPress(Machine& machine, When when, uint16_t code, uint64_t holdMs = 100);

// Letters, digits, space and '\r' (Enter), one key every 50 ms; capitals with Shift.
// Returns false, queueing nothing, for any other character.
bool QueueTyping(Machine& machine, When when, std::string_view text);

// Ctrl down, the Break key (E0 46, E0 C6) 40 ms later, Ctrl up 100 ms after the start.
void QueueCtrlBreak(Machine& machine, When when);

// Ctrl down, C down 40 ms later (the BIOS stores 2E03h) and up again, Ctrl up after 100 ms.
void QueueCtrlC(Machine& machine, When when);

// The make code of a letter, digit, space or CR; 0 for anything else.
uint8_t MakeCodeOf(char c);

}  // namespace pc

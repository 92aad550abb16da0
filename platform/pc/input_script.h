// Keyboard input by the script: key presses, typing, Ctrl-Break and Ctrl-C as the set-1
// bytes a PC keyboard sends for them, queued on a machine at given times (milliseconds).
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

// A key goes down at `atMs` and comes up `holdMs` later. `code` is its make code, an
// extended key with its E0h prefix in the high byte (E048h: the grey Up arrow).
void QueueKeyPress(Machine& machine, uint64_t atMs, uint16_t code, uint64_t holdMs = 100);

// Letters, digits, space and '\r' (Enter), one key every 50 ms from `atMs`; capitals with
// Shift. Returns false, queueing nothing, for any other character.
bool QueueTyping(Machine& machine, uint64_t atMs, std::string_view text);

// Ctrl down at `atMs`, the Break key (E0 46, E0 C6) 40 ms later, Ctrl up at atMs + 100.
void QueueCtrlBreak(Machine& machine, uint64_t atMs);

// Ctrl down at `atMs`, C down 40 ms later (the BIOS stores 2E03h) and up again, Ctrl up at
// atMs + 100.
void QueueCtrlC(Machine& machine, uint64_t atMs);

// The make code of a letter, digit, space or CR; 0 for anything else.
uint8_t MakeCodeOf(char c);

}  // namespace pc

// The boundary between the program and the machine it runs on.
//
// Everything the program and its runtime need from a PC goes through these few primitives:
// the software interrupt with a full register set, a port read and write, far (segment:offset)
// memory, the far address of the program's own objects and routines, the millisecond wait, the
// interrupt flag, the processor class and the way out to DOS. Each platform implements them once:
//   platform/dos/  on a real (or DOSBox) PC, in 16-bit real mode
//   platform/pc/   on the software PC model of the host
// The program above this line is the same source for both and never asks which it runs on.
#pragma once

#include <stdint.h>

#include "platform/interrupt_entry_slots.h"

// A real-mode address. The linear address is Segment * 16 + Offset; offsets wrap inside
// their segment, they never carry into it.
struct FarPtr {
  uint16_t Segment;
  uint16_t Offset;
};

inline FarPtr FarAt(uint16_t segment, uint16_t offset) {
  return FarPtr{segment, offset};
}
inline FarPtr FarPlus(FarPtr at, uint16_t bytes) {
  return FarPtr{at.Segment, static_cast<uint16_t>(at.Offset + bytes)};
}

// The register set of a software interrupt, as it goes in and as it comes back.
struct Registers {
  uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};

inline uint8_t HighByte(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
inline uint8_t LowByte(uint16_t word) {
  return static_cast<uint8_t>(word & 0xFF);
}
inline uint16_t MakeWord(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}

constexpr uint16_t CarryFlag = 0x0001;

// Fixed places of the PC.
constexpr uint16_t BiosDataSegment = 0x0040;    // the BIOS data area, 0040:0000-00FF
constexpr uint16_t ColourTextSegment = 0xB800;  // the colour text pages

// The processor generations the start-up check tells apart (by FLAGS bits 12-15).
constexpr uint8_t Cpu8086 = 0;  // 8086 or 8088
constexpr uint8_t Cpu286 = 1;
constexpr uint8_t Cpu386 = 2;  // 386 or later

// Issues INT `vector` with `regs` loaded (DS and ES included) and stores the registers the
// service hands back into `regs`.
void CallInterrupt(uint8_t vector, Registers& regs);

// IN AL, DX.
uint8_t ReadPort(uint16_t port);
// OUT DX, AL: the VGA registers no BIOS service reaches.
void WritePort(uint16_t port, uint8_t value);

uint8_t PeekByte(FarPtr at);
void PokeByte(FarPtr at, uint8_t value);
uint16_t PeekWord(FarPtr at);
void PokeWord(FarPtr at, uint16_t value);

// Count div 2 words from `source` to `destination` in ascending order, then the last byte
// when Count is odd (REP MOVSW; MOVSB). No overlap handling; the direction flag is clear.
void CopyFar(FarPtr source, FarPtr destination, uint16_t count);

// `count` bytes of `value` from `destination` up (REP STOSB).
void FillFar(FarPtr destination, uint16_t count, uint8_t value);

// The far address of one of the program's own objects of `size` bytes (data, constants,
// locals): what the BIOS and DOS are handed as ES:BP, DS:DX and the like.
FarPtr FarAddressOf(const void* object, uint16_t size);

// The far address of an interrupt entry that saves every register, makes the program's data
// addressable, runs `routine` and returns with IRET: what goes into an interrupt vector. The
// same routine keeps its entry. There are InterruptEntrySlots entries (counted in
// interrupt_entry_slots.h, which the DOS platform's assembly reads too), and a routine past the
// last slot is a fault of the program (on DOS it takes over the last slot, the software PC
// stops on it).
constexpr uint8_t InterruptEntrySlots = INTERRUPT_ENTRY_SLOTS;
FarPtr InterruptEntry(void (*routine)());

// Blocks for `milliseconds`, exact to 0.1 ms. The BIOS's own wait (INT 15h AH=86h) counts
// ticks of the real-time clock, a millisecond each: a platform may correct it.
void Delay(uint16_t milliseconds);

// CLI and STI.
void DisableInterrupts();
void EnableInterrupts();

// Cpu8086, Cpu286 or Cpu386, as the FLAGS register shows it.
uint8_t ProcessorClass();

// What the runtime tells an observer about its console; a real PC has no one listening.
constexpr uint8_t ConsoleClear = 0;
constexpr uint8_t ConsoleTextColor = 1;
constexpr uint8_t ConsoleWrite = 2;
constexpr uint8_t ConsoleLineEnd = 3;
void NoteConsole(uint8_t operation, const char* text, uint16_t length, uint8_t value);

// INT 21h AH=4Ch: the process ends with `code` and never comes back.
[[noreturn]] void ExitToDos(uint8_t code);

// The process entry of every platform calls this, once, with the machine as DOS hands it
// over (on the software PC the host hands it to Machine::Run); the runtime defines it
// (platform/runtime/process.cpp).
[[noreturn]] void RunProcess();

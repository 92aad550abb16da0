// The BIOS and DOS services of the software PC, one entry point per interrupt. Each takes the
// registers as the program passed them and leaves what the service hands back.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Machine;

void VideoBios(Machine& machine, Registers& regs);   // INT 10h
void SystemBios(Machine& machine, Registers& regs);  // INT 15h
void DosService(Machine& machine, Registers& regs);  // INT 21h
void DosDefaultCtrlC(Machine& machine);              // INT 23h as DOS leaves it

// INT 10h AH=00h, also used to power the machine on in its start mode.
void SetVideoMode(Machine& machine, uint8_t mode);

// The keyboard BIOS's power-on set-up: an empty type-ahead buffer.
void KeyboardBiosPowerOn(Machine& machine);

// DOS at the prompt the program is started from: the command on the top row, the cursor on
// the row below it (in a text start mode).
void DrawPrompt(Machine& machine);
// DOS loading the program: its PSP, with the INT 22h-24h vectors that function 4Ch puts back.
void LoadProgram(Machine& machine);

// IRQ 1: the BIOS keyboard interrupt, for the byte now at port 60h.
void KeyboardInterrupt(Machine& machine, uint8_t byte);

// The BIOS type-ahead buffer at 0040:001E-003D, head at 001A, tail at 001C.
int TypeAheadCount(const Machine& machine);
bool PeekTypeAhead(const Machine& machine, uint16_t& word);
void TakeTypeAhead(Machine& machine);
void EmptyTypeAhead(Machine& machine);

}  // namespace pc

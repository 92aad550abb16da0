// The platform primitives on the software PC: each one acts on the machine attached to this
// process, and every one that is a service call of the program lets the machine deliver the
// input that is due first.
#include <stdexcept>

#include "platform/pc/machine.h"
#include "platform/platform.h"

using pc::Machine;

void CallInterrupt(uint8_t vector, Registers& regs) {
  Machine::Current().ServiceInterrupt(vector, regs);
}

uint8_t ReadPort(uint16_t port) {
  return Machine::Current().ServicePortRead(port);
}

uint8_t PeekByte(FarPtr at) {
  return Machine::Current().memory().Read(at);
}

void PokeByte(FarPtr at, uint8_t value) {
  Machine::Current().memory().Write(at, value);
}

uint16_t PeekWord(FarPtr at) {
  return Machine::Current().memory().ReadWord(at);
}

void PokeWord(FarPtr at, uint16_t value) {
  Machine::Current().memory().WriteWord(at, value);
}

void CopyFar(FarPtr source, FarPtr destination, uint16_t count) {
  Machine& m = Machine::Current();
  m.NoteCopy(source, destination, count);
  pc::Memory& memory = m.memory();
  const uint16_t words = count / 2;
  for (uint16_t i = 0; i < words; ++i) {
    const uint16_t at = static_cast<uint16_t>(i * 2);
    memory.WriteWord(FarPlus(destination, at), memory.ReadWord(FarPlus(source, at)));
  }
  if (count & 1) {
    const uint16_t last = static_cast<uint16_t>(count - 1);
    memory.Write(FarPlus(destination, last), memory.Read(FarPlus(source, last)));
  }
}

void FillFar(FarPtr destination, uint16_t count, uint8_t value) {
  Machine& m = Machine::Current();
  m.NoteFill(destination, count, value);
  for (uint16_t i = 0; i < count; ++i) m.memory().Write(FarPlus(destination, i), value);
}

FarPtr FarAddressOf(const void* object, uint16_t size) {
  return Machine::Current().memory().Map(object, size);
}

FarPtr InterruptEntry(void (*routine)()) {
  return Machine::Current().RoutineEntry(routine);
}

// The software PC's BIOS wait is exact to the microsecond: the wait is the BIOS's alone, in
// parts below 65.5 ms so that CX stays 0, as on DOSBox.
void Delay(uint16_t milliseconds) {
  constexpr uint16_t LongestWait = 60;
  while (milliseconds > 0) {
    const uint16_t part = milliseconds < LongestWait ? milliseconds : LongestWait;
    Registers regs{};
    regs.AX = 0x8600;
    regs.CX = 0;
    regs.DX = static_cast<uint16_t>(part * 1000u);
    CallInterrupt(0x15, regs);
    milliseconds = static_cast<uint16_t>(milliseconds - part);
  }
}

void DisableInterrupts() {
  Machine::Current().interruptsEnabled = false;
}

void EnableInterrupts() {
  Machine::Current().interruptsEnabled = true;
}

uint8_t ProcessorClass() {
  return Machine::Current().config().cpu;
}

void NoteConsole(uint8_t operation, const char* text, uint16_t length, uint8_t value) {
  Machine::Current().NoteConsole(operation, text, length, value);
}

void ExitToDos(uint8_t code) {
  Registers regs{};
  regs.AX = MakeWord(0x4C, code);
  CallInterrupt(0x21, regs);
  throw std::logic_error("INT 21h AH=4Ch came back");
}

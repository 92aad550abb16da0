// The platform primitives on the software PC: each one acts on the machine attached to this
// process, and every one that is a service call of the program lets the machine deliver the
// input that is due first.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/pc/machine.h"
#include "platform/pc/machine_services.h"
#include "platform/platform.h"

using pc::Machine;
using pc::MachineServices;

namespace {
MachineServices Services() {
  return MachineServices(Machine::Current());
}
}  // namespace

void CallInterrupt(uint8_t vector, Registers& regs) {
  Services().Interrupt(vector, regs);
}

uint8_t ReadPort(uint16_t port) {
  return Services().PortRead(port);
}

void WritePort(uint16_t port, uint8_t value) {
  Services().PortWrite(port, value);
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
  Services().NoteCopy(source, destination, count);
  pc::Memory& memory = Machine::Current().memory();
  const uint32_t wordBytes = count & ~1u;
  uint32_t done = 0;
  while (done < wordBytes) {
    const FarPtr from = FarPlus(source, static_cast<uint16_t>(done));
    const FarPtr to = FarPlus(destination, static_cast<uint16_t>(done));
    uint32_t fromLength = 0, toLength = 0;
    const uint8_t* s = memory.Run(from, wordBytes - done, fromLength);
    uint8_t* d = memory.Run(to, wordBytes - done, toLength);
    uint32_t n = std::min(fromLength, toLength) & ~1u;
    if (n == 0) {
      // A word split by the end of a run.
      memory.WriteWord(to, memory.ReadWord(from));
      done += 2;
      continue;
    }
    // REP MOVSW reads each word before it writes it, in ascending order: where the target
    // starts `gap` bytes above the source inside the run, words read what earlier words
    // wrote. A piece no word of which reads its own piece's writes moves as one block.
    const auto sourceAt = reinterpret_cast<uintptr_t>(s);
    const auto targetAt = reinterpret_cast<uintptr_t>(d);
    const uintptr_t gap = targetAt - sourceAt;
    if (targetAt > sourceAt && gap < n)
      n = gap % 2 == 0 ? static_cast<uint32_t>(gap) : std::max<uint32_t>(2, gap - 1);
    std::memmove(d, s, n);
    done += n;
  }
  if (count & 1) {
    const uint16_t last = static_cast<uint16_t>(count - 1);
    memory.Write(FarPlus(destination, last), memory.Read(FarPlus(source, last)));
  }
}

void FillFar(FarPtr destination, uint16_t count, uint8_t value) {
  Machine& m = Machine::Current();
  Services().NoteFill(destination, count, value);
  uint32_t done = 0;
  while (done < count) {
    uint32_t length = 0;
    uint8_t* d =
        m.memory().Run(FarPlus(destination, static_cast<uint16_t>(done)), count - done, length);
    std::memset(d, value, length);
    done += length;
  }
}

FarPtr FarAddressOf(const void* object, uint16_t size) {
  return Machine::Current().memory().Map(object, size);
}

FarPtr InterruptEntry(void (*routine)()) {
  return Services().RoutineEntry(routine);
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
  Services().SetInterrupts(false);
}

void EnableInterrupts() {
  Services().SetInterrupts(true);
}

uint8_t ProcessorClass() {
  return Machine::Current().config().cpu;
}

void NoteConsole(uint8_t operation, const char* text, uint16_t length, uint8_t value) {
  Services().NoteConsole(operation, text, length, value);
}

void ExitToDos(uint8_t code) {
  Registers regs{};
  regs.AX = MakeWord(0x4C, code);
  CallInterrupt(0x21, regs);
  throw std::logic_error("INT 21h AH=4Ch came back");
}

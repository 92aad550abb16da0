// The machine as its own parts reach it: the entry points of the services and the state only
// the hardware and the BIOS change. For the platform primitives (pc_platform.cpp) and the
// BIOS and DOS modules; a host sees Machine's public face.
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"

namespace pc {

class MachineServices {
 public:
  explicit MachineServices(Machine& machine) : m_(machine) {}

  // INT n from the program, IN AL, DX and OUT DX, AL.
  void Interrupt(uint8_t vector, Registers& regs) { m_.ServiceInterrupt(vector, regs); }
  uint8_t PortRead(uint16_t port) { return m_.ServicePortRead(port); }
  void PortWrite(uint16_t port, uint8_t value) { m_.ServicePortWrite(port, value); }
  // INT 15h AH=86h.
  void Wait(uint64_t microseconds) { m_.Wait(microseconds); }
  // An INT the BIOS or DOS issues itself (1Bh, 23h).
  void Raise(uint8_t vector) { m_.Raise(vector); }
  // The BIOS's pause: time passes until the next input byte has been delivered.
  void IdleForInput() { m_.IdleForInput(); }
  // Where a vector must point to reach `routine`.
  FarPtr RoutineEntry(void (*routine)()) { return m_.RoutineEntry(routine); }
  void WriteStandardOutput(const uint8_t* data, uint16_t length) {
    m_.WriteStandardOutput(data, length);
  }
  [[noreturn]] void Terminate(uint8_t code) { m_.Terminate(code); }
  void SetInterrupts(bool enabled) { m_.interruptsEnabled_ = enabled; }

  // What the observer learns of the primitives that are no service call.
  void NoteCopy(FarPtr source, FarPtr destination, uint16_t count) {
    if (m_.tap_ != nullptr) m_.tap_->Copy(m_, source, destination, count);
  }
  void NoteFill(FarPtr destination, uint16_t count, uint8_t value) {
    if (m_.tap_ != nullptr) m_.tap_->Fill(m_, destination, count, value);
  }
  void NoteConsole(uint8_t operation, const char* text, uint16_t length, uint8_t value) {
    if (m_.tap_ != nullptr) m_.tap_->Console(m_, operation, text, length, value);
  }

 private:
  Machine& m_;
};

}  // namespace pc

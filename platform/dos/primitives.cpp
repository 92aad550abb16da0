// The rest of the primitives on a real PC: the ports, the interrupt
// flag, the processor start-up found, the console observer nobody is, and the way out.
#include "platform/platform.h"

// Set by start.S once the processor check has passed.
extern "C" uint8_t ProcessorFound;

uint8_t ReadPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void WritePort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void DisableInterrupts() {
  asm volatile("cli" ::: "memory");
}

void EnableInterrupts() {
  asm volatile("sti" ::: "memory");
}

uint8_t ProcessorClass() {
  return ProcessorFound;
}

void NoteConsole(uint8_t, const char*, uint16_t, uint8_t) {}

void ExitToDos(uint8_t code) {
  asm volatile("int $0x21" : : "a"(MakeWord(0x4C, code)));
  __builtin_unreachable();
}

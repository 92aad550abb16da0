// The program's one segment: code, data and stack of the tiny model.
#pragma once

#include <stdint.h>

inline uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

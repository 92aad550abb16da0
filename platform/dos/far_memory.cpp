// Far memory: any segment through FS (peeks and pokes) or through DS and ES (the string
// moves); the program's own objects are at DS:offset, DS being the program's segment.
#include "platform/dos/program_segment.h"
#include "platform/platform.h"

uint8_t PeekByte(FarPtr at) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(at.Segment), "r"(static_cast<uint32_t>(at.Offset))
               : "memory");
  return value;
}

void PokeByte(FarPtr at, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(at.Segment), "r"(static_cast<uint32_t>(at.Offset)), "q"(value)
               : "memory");
}

uint16_t PeekWord(FarPtr at) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(at.Segment), "r"(static_cast<uint32_t>(at.Offset))
               : "memory");
  return value;
}

void PokeWord(FarPtr at, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(at.Segment), "r"(static_cast<uint32_t>(at.Offset)), "r"(value)
               : "memory");
}

// The direction flag is clear in all compiled code (start-up and every interrupt entry clear
// it, and the ABI keeps it so), which the ascending copy relies on.
void CopyFar(FarPtr source, FarPtr destination, uint16_t count) {
  uint32_t si = source.Offset, di = destination.Offset, cx = count;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w3, %%ds\n\t"
      "movw %w4, %%es\n\t"
      "shrw $1, %%cx\n\t"
      "rep movsw\n\t"
      "jnc 1f\n\t"
      "movsb\n"
      "1:\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx)
      : "r"(source.Segment), "r"(destination.Segment)
      : "memory", "cc");
}

void FillFar(FarPtr destination, uint16_t count, uint8_t value) {
  uint32_t di = destination.Offset, cx = count;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "rep stosb\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "r"(destination.Segment), "a"(value)
      : "memory");
}

FarPtr FarAddressOf(const void* object, uint16_t /*size*/) {
  return FarPtr{ProgramSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object))};
}

// Plain memory moves and fills between far addresses.
#include "platform/runtime/runtime.h"

void MoveBytes(FarPtr source, FarPtr destination, uint16_t count) {
  const uint32_t from = source.Segment * 16u + source.Offset;
  const uint32_t to = destination.Segment * 16u + destination.Offset;
  if (to <= from || to >= from + count) {
    CopyFar(source, destination, count);
    return;
  }
  // The destination starts inside the source: copy from the top down.
  for (uint16_t i = count; i > 0; --i)
    PokeByte(FarPlus(destination, i - 1), PeekByte(FarPlus(source, i - 1)));
}

void FillBytes(FarPtr destination, uint16_t count, uint8_t value) {
  FillFar(destination, count, value);
}

// The byte order of every number in the PC's art files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace artfiles {

// Low byte first: 0x34 0x12 reads as 0x1234. The caller makes sure that at + 1 is inside the span,
// as the index is not checked.
inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened to 32 unsigned bits first; as a plain int, a high byte shifted by 24
  // could reach the sign bit.
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  // Shifts of 0, 8, 16 and 24 append 0x12345678 as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace artfiles

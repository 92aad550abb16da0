#include "platform/pc/memory.h"

#include <cstring>
#include <stdexcept>

namespace pc {

Memory::Memory() : ram_(new uint8_t[Size]) {
  std::memset(ram_.get(), 0, Size);
}

uint8_t* Memory::Resolve(uint32_t linear) const {
  const uint32_t base = ProgramSegment * 16u;
  if (linear >= base && linear < base + 0x10000u) {
    const uint32_t offset = linear - base;
    for (int i = 0; i < windowCount_; ++i) {
      const Window& w = windows_[i];
      if (offset >= w.offset && offset < static_cast<uint32_t>(w.offset) + w.size)
        return w.host + (offset - w.offset);
    }
  }
  return ram_.get() + linear;
}

uint8_t Memory::Read(FarPtr at) const {
  return *Resolve(Linear(at));
}

void Memory::Write(FarPtr at, uint8_t value) {
  *Resolve(Linear(at)) = value;
}

uint16_t Memory::ReadWord(FarPtr at) const {
  return static_cast<uint16_t>(Read(at) | (Read(FarPlus(at, 1)) << 8));
}

void Memory::WriteWord(FarPtr at, uint16_t value) {
  Write(at, static_cast<uint8_t>(value & 0xFF));
  Write(FarPlus(at, 1), static_cast<uint8_t>(value >> 8));
}

FarPtr Memory::Map(const void* object, uint16_t size) {
  // The program's objects are only ever read and written through these windows by the
  // program's own requests; the cast matches what a real DS would allow.
  auto* host = static_cast<uint8_t*>(const_cast<void*>(object));
  for (int i = 0; i < windowCount_; ++i) {
    const Window& w = windows_[i];
    if (host >= w.host && host + size <= w.host + w.size)
      return FarPtr{ProgramSegment, static_cast<uint16_t>(w.offset + (host - w.host))};
  }
  if (windowCount_ == static_cast<int>(windows_.size()) || nextOffset_ + size > RoutineBase)
    throw std::length_error("the program's objects do not fit in its 64 KiB segment");
  const Window w{host, static_cast<uint16_t>(nextOffset_), size};
  windows_[windowCount_++] = w;
  nextOffset_ = (nextOffset_ + size + 15u) & ~15u;
  return FarPtr{ProgramSegment, w.offset};
}

}  // namespace pc

/*
 * Turns far addresses into host bytes. Most addresses land in one zeroed 1 MiB block, but those in
 * the program segment are first checked against a table of windows, each tying an offset range to
 * an object or to loaded storage. Map and Load fill that table through AddWindow, and no entry is
 * ever removed, so an address once handed out stays valid. Byte and word access go through
 * Resolve, while Run does the same lookup for whole blocks.
 */
#include "platform/pc/memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pc {

Memory::Memory() : ram_(new uint8_t[Size]) {
  std::memset(ram_.get(), 0, Size);
}

// The lookup uses the linear address, so an overlapping segment reaches the same object: 1010:0000
// is 1000:0100.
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

uint8_t* Memory::Run(FarPtr at, uint32_t count, uint32_t& length) {
  const uint32_t linear = Linear(at);
  length = std::min({count, 0x10000u - at.Offset, Size - linear});
  const uint32_t base = ProgramSegment * 16u, top = base + 0x10000u;
  if (linear < base) {
    length = std::min(length, base - linear);
  } else if (linear < top) {
    const uint32_t offset = linear - base;
    uint32_t nextWindow = 0x10000u;
    for (int i = 0; i < windowCount_; ++i) {
      const Window& w = windows_[i];
      const uint32_t end = static_cast<uint32_t>(w.offset) + w.size;
      if (offset >= w.offset && offset < end) {
        length = std::min(length, end - offset);
        return w.host + (offset - w.offset);
      }
      if (w.offset > offset) nextWindow = std::min<uint32_t>(nextWindow, w.offset);
    }
    // Outside a window the run stops where the next one begins: with an object at 0120h, a run
    // from 0114h gets at most 12 bytes of RAM.
    length = std::min(length, nextWindow - offset);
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

FarPtr Memory::Vector(uint8_t vector) const {
  const FarPtr slot{0, static_cast<uint16_t>(vector * 4)};
  return FarPtr{ReadWord(FarPlus(slot, 2)), ReadWord(slot)};
}

void Memory::SetVector(uint8_t vector, FarPtr to) {
  const FarPtr slot{0, static_cast<uint16_t>(vector * 4)};
  WriteWord(slot, to.Offset);
  WriteWord(FarPlus(slot, 2), to.Segment);
}

FarPtr Memory::Map(const void* object, uint16_t size) {
  // The program's objects are only ever read and written through these windows by the
  // program's own requests; the cast matches what a real DS would allow.
  const auto* named = static_cast<const uint8_t*>(object);
  // Matching uses the program's own pointer, not `host`, so an object given to Load earlier
  // resolves to its loaded bytes.
  for (int i = 0; i < windowCount_; ++i) {
    const Window& w = windows_[i];
    if (named >= w.object && named + size <= w.object + w.size)
      return FarPtr{ProgramSegment, static_cast<uint16_t>(w.offset + (named - w.object))};
  }
  return AddWindow(named, const_cast<uint8_t*>(named), size);
}

void Memory::Load(const void* object, uint8_t* storage, uint16_t size) {
  const auto* named = static_cast<const uint8_t*>(object);
  // A window Map made at this address counts too, so Load has to come before the program first
  // asks for the object.
  for (int i = 0; i < windowCount_; ++i)
    if (windows_[i].object == named) throw std::logic_error("a program object loaded twice");
  AddWindow(named, storage, size);
}

FarPtr Memory::AddWindow(const uint8_t* object, uint8_t* host, uint16_t size) {
  if (windowCount_ == static_cast<int>(windows_.size()) || nextOffset_ + size > RoutineBase)
    throw std::length_error("the program's objects do not fit in its 64 KiB segment");
  const Window w{object, host, static_cast<uint16_t>(nextOffset_), size};
  windows_[windowCount_++] = w;
  // Rounds up to a multiple of 16: 20 bytes at 0100h end at 0114h, and the next object starts at
  // 0120h.
  nextOffset_ = (nextOffset_ + size + 15u) & ~15u;
  return FarPtr{ProgramSegment, w.offset};
}

}  // namespace pc

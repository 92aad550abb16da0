// Real-mode memory: 1 MiB addressed as segment:offset, with the interrupt vector table at
// 0000:0000, the BIOS data area at 0040:0000 and the colour text pages at B800:0000. The
// program's own objects are seen through a segment of their own, as a DOS program's data is
// seen through DS, so that a far address the program hands to the BIOS (ES:BP of a font) is
// a real address here too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace pc {

class Memory {
 public:
  static constexpr uint32_t Size = 1u << 20;
  // Where the program is loaded: its PSP at offset 0, its objects from 0100h up.
  static constexpr uint16_t ProgramSegment = 0x1000;
  // Interrupt entries of the program's routines, at the top of its segment.
  static constexpr uint16_t RoutineBase = 0xFF00;

  Memory();

  static uint32_t Linear(FarPtr at) {
    return (static_cast<uint32_t>(at.Segment) * 16u + at.Offset) & (Size - 1);
  }

  uint8_t Read(FarPtr at) const;
  void Write(FarPtr at, uint8_t value);
  uint16_t ReadWord(FarPtr at) const;  // little-endian, the offset wrapping in its segment
  void WriteWord(FarPtr at, uint16_t value);

  // The interrupt vector table at 0000:0000: vector n's offset and segment at 4n.
  FarPtr Vector(uint8_t vector) const;
  void SetVector(uint8_t vector, FarPtr to);

  // The bytes from `at` on that lie one after the other in this process too, at most
  // `count` of them: a run ends where the offset wraps, at the end of the megabyte and at
  // the edges of the program's objects. Returns the first byte; `length` is set to the run's.
  uint8_t* Run(FarPtr at, uint32_t count, uint32_t& length);

  // The program's object of `size` bytes at its far address in the program segment; the
  // same object (or a part of one already seen) keeps its address.
  FarPtr Map(const void* object, uint16_t size);
  // The program's constant object at `object` given its place now, its bytes held in
  // `storage` (the loaded image's) from here on: what the program reads through its far
  // address comes from there, as a DOS program's data comes from the image DOS loaded.
  void Load(const void* object, uint8_t* storage, uint16_t size);

  // Plain linear RAM, for views that do not care about the program's segment (the screen).
  const uint8_t* Ram() const { return ram_.get(); }
  uint8_t* Ram() { return ram_.get(); }

 private:
  struct Window {
    const uint8_t* object;  // the program's object, as the program names it
    uint8_t* host;          // where its bytes are: the object itself or the loaded storage
    uint16_t offset;
    uint16_t size;
  };
  uint8_t* Resolve(uint32_t linear) const;
  FarPtr AddWindow(const uint8_t* object, uint8_t* host, uint16_t size);

  std::unique_ptr<uint8_t[]> ram_;
  std::array<Window, 64> windows_{};
  int windowCount_ = 0;
  uint32_t nextOffset_ = 0x0100;
};

}  // namespace pc

// A file written by GBDUMP.COM inside DOSBox, read back on the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox {

struct FarAddress {
  uint16_t segment = 0, offset = 0;
  bool operator==(const FarAddress&) const = default;
};

struct MachineDump {
  bool valid = false;
  uint8_t cursorStart = 0, cursorEnd = 0;  // as the BIOS keeps them at 0040:0060 (CH, CL)
  uint8_t cursorRow = 0, cursorColumn = 0;
  uint8_t lastRow = 0, videoMode = 0;
  FarAddress breakVector, ctrlCVector;
  int keysPending = 0;
  uint8_t breakFlag = 0;
  uint8_t crtcCursorStart = 0, crtcCursorEnd = 0;  // CRTC registers 0Ah and 0Bh
  uint16_t crtcCursorCell = 0;
  int breaksAtTicks = 0, breaksAtCursor = 0;
  uint16_t requestSegment = 0;  // GBBREAK N: the segment of the program it raised the break in
  // The words of 0040:00F0-00FF, where the resident helpers count (dump_layout.h).
  uint16_t intra[8] = {};
  std::vector<uint8_t> vram;  // B800:0000-1FFF
  std::vector<uint8_t> font;  // 256 glyphs of 16 bytes, from plane 2
  FarAddress vectors[256];    // the whole interrupt vector table
  // The VGA's look (dump_layout.h).
  std::vector<uint8_t> colours;  // 16 x 6-bit R, G, B
  uint8_t attributeMode = 0, pelPanning = 0, clockingMode = 0, miscOutput = 0;

  // What the CRTC shows: a cursor whose start line is above its end line and inside the
  // 16-line cell, with the disable bit (0Ah bit 5) clear.
  bool CursorShows() const;
};

// False `valid` for a file that is missing or not a dump.
MachineDump ParseDump(const std::string& bytes);

}  // namespace dosbox

/*
 * Turns the bytes of a GBDUMP.COM file into a MachineDump on the host. The small readers index by
 * the offsets of dump_layout.h with no bounds checks of their own, so ParseDump must check the
 * length before it calls them. CursorShows works later, on the CRTC bytes kept in the result.
 */
#include "tests/dos/machine_dump.h"

#include "tests/dos/helpers/dump_layout.h"

namespace dosbox {

namespace {

// The casts keep a signed char from extending: bytes 80h 01h must give 0180h, not FF80h.
uint16_t WordAt(const std::string& bytes, uint16_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

uint8_t ByteAt(const std::string& bytes, uint16_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

// The offset word comes first in the file, the segment second; FarAddress has them the other way
// round.
FarAddress VectorAt(const std::string& bytes, uint16_t at) {
  return FarAddress{WordAt(bytes, static_cast<uint16_t>(at + 2)), WordAt(bytes, at)};
}

}  // namespace

bool MachineDump::CursorShows() const {
  const int start = crtcCursorStart & 0x1F, end = crtcCursorEnd & 0x1F;
  return (crtcCursorStart & 0x20) == 0 && start <= end && start < 16;
}

MachineDump ParseDump(const std::string& bytes) {
  namespace L = dump_layout;
  MachineDump d;
  // The length must match exactly (13412 bytes); otherwise the vectors stay empty and the rest
  // keeps its defaults.
  if (bytes.size() != L::FileBytes || bytes.compare(0, L::MagicBytes, "GBDUMP01") != 0) return d;
  d.valid = true;
  const uint16_t shape = WordAt(bytes, L::CursorShape);
  d.cursorStart = static_cast<uint8_t>(shape >> 8);
  d.cursorEnd = static_cast<uint8_t>(shape & 0xFF);
  const uint16_t position = WordAt(bytes, L::CursorPosition);
  d.cursorRow = static_cast<uint8_t>(position >> 8);
  d.cursorColumn = static_cast<uint8_t>(position & 0xFF);
  d.lastRow = ByteAt(bytes, L::LastRow);
  d.videoMode = ByteAt(bytes, L::VideoMode);
  d.breakVector = VectorAt(bytes, L::BreakVector);
  d.ctrlCVector = VectorAt(bytes, L::CtrlCVector);
  d.keysPending = WordAt(bytes, L::KeysPending);
  d.breakFlag = ByteAt(bytes, L::BreakFlag);
  d.crtcCursorStart = ByteAt(bytes, L::CrtcCursorStart);
  d.crtcCursorEnd = ByteAt(bytes, L::CrtcCursorEnd);
  d.crtcCursorCell = WordAt(bytes, L::CrtcCursorCell);
  d.breaksAtTicks = WordAt(bytes, L::BreaksAtTicks);
  d.breaksAtCursor = WordAt(bytes, L::BreaksAtCursor);
  d.requestSegment = WordAt(bytes, L::RequestSegment);
  // The same words undecoded: intra[2] is also requestSegment, but holds the wait count when
  // GBFRAMES.COM ran.
  for (uint16_t i = 0; i < 8; ++i)
    d.intra[i] = WordAt(bytes, static_cast<uint16_t>(L::Intra + 2 * i));
  d.vram.assign(bytes.begin() + L::Vram, bytes.begin() + L::Vram + L::VramBytes);
  d.font.assign(bytes.begin() + L::Font, bytes.begin() + L::Font + L::FontBytes);
  for (uint16_t v = 0; v < 256; ++v)
    d.vectors[v] = VectorAt(bytes, static_cast<uint16_t>(L::Vectors + 4 * v));
  d.colours.assign(bytes.begin() + L::Look, bytes.begin() + L::Look + L::LookColours);
  d.attributeMode = ByteAt(bytes, L::Look + L::LookColours);
  d.pelPanning = ByteAt(bytes, L::Look + L::LookColours + 1);
  d.clockingMode = ByteAt(bytes, L::Look + L::LookColours + 2);
  d.miscOutput = ByteAt(bytes, L::Look + L::LookColours + 3);
  return d;
}

}  // namespace dosbox

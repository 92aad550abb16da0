#include "render/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace render {
namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "the dot masks are laid out for a plain byte order");

constexpr uint64_t Repeat8(uint8_t v) {
  return v * 0x0101010101010101ull;
}

// A glyph row byte as eight bytes of 00h or FFh, the leftmost dot (bit 7) first in memory,
// so that one 64-bit select draws the eight dots of a cell.
struct DotMasks {
  uint64_t mask[256];
};

constexpr DotMasks MakeDotMasks() {
  DotMasks table{};
  for (int bits = 0; bits < 256; ++bits) {
    uint64_t mask = 0;
    for (int dot = 0; dot < 8; ++dot) {
      if (bits & (0x80 >> dot)) {
        const int byte = std::endian::native == std::endian::little ? dot : 7 - dot;
        mask |= 0xFFull << (8 * byte);
      }
    }
    table.mask[bits] = mask;
  }
  return table;
}

constexpr DotMasks Masks = MakeDotMasks();

// One cell as its row draws it: colours resolved from the attribute and the blink phase.
struct CellInk {
  const uint8_t* glyph;
  uint64_t fg8, bg8;
  uint8_t fg, bg;
  bool ninthRepeats;
};

constexpr int SpanCells = 128;

// Anything but 8 dots is the VGA's 9-dot clock.
int DotsPerCell(const TextScreen& s) {
  return s.cellWidth == 8 ? 8 : 9;
}

// Columns from .. from + count - 1 (count <= SpanCells) of one text row, all 16 scan lines.
void DrawSpan(const TextScreen& s, int row, int from, int count, uint8_t* pixels,
              ptrdiff_t stride) {
  CellInk ink[SpanCells];
  const int columns = count;
  const uint8_t* cells = s.cells + (static_cast<ptrdiff_t>(row) * s.columns + from) * 2;
  const uint8_t backgroundMask = s.blink ? 0x07 : 0x0F;
  for (int c = 0; c < columns; ++c) {
    const uint8_t code = cells[2 * c];
    const uint8_t attr = cells[2 * c + 1];
    CellInk& k = ink[c];
    k.glyph = s.font.data + static_cast<ptrdiff_t>(code) * s.font.stride;
    k.bg = (attr >> 4) & backgroundMask;
    // A blinking cell in its off phase is all background: its dots take the background's
    // colour, so the glyph no longer matters.
    const bool dark = s.blink && (attr & 0x80) && !s.phases.text;
    k.fg = dark ? k.bg : (attr & 0x0F);
    k.fg8 = Repeat8(k.fg);
    k.bg8 = Repeat8(k.bg);
    k.ninthRepeats = s.lineGraphics && code >= 0xC0 && code <= 0xDF;
  }

  uint8_t* line = pixels + static_cast<ptrdiff_t>(row) * GlyphRows * stride +
                  static_cast<ptrdiff_t>(from) * DotsPerCell(s);
  for (int y = 0; y < GlyphRows; ++y, line += stride) {
    uint8_t* p = line;
    if (DotsPerCell(s) == 8) {
      for (int c = 0; c < columns; ++c, p += 8) {
        const CellInk& k = ink[c];
        const uint64_t m = Masks.mask[k.glyph[y]];
        const uint64_t dots = (k.fg8 & m) | (k.bg8 & ~m);
        std::memcpy(p, &dots, 8);
      }
    } else {
      for (int c = 0; c < columns; ++c, p += 9) {
        const CellInk& k = ink[c];
        const uint8_t bits = k.glyph[y];
        const uint64_t m = Masks.mask[bits];
        const uint64_t dots = (k.fg8 & m) | (k.bg8 & ~m);
        std::memcpy(p, &dots, 8);
        p[8] = (k.ninthRepeats && (bits & 1)) ? k.fg : k.bg;
      }
    }
  }
}

void DrawCursor(const TextScreen& s, int row, uint8_t* pixels, ptrdiff_t stride) {
  const Cursor& cursor = s.cursor;
  if (cursor.row != row || cursor.hidden || !s.phases.cursor) return;
  if (cursor.column < 0 || cursor.column >= s.columns) return;
  // The CRTC compares the scan-line counter against start and end: a start past the end, or
  // past the last line of the cell, never matches.
  const int first = std::max(cursor.start, 0);
  const int last = std::min(cursor.end, GlyphRows - 1);
  if (cursor.start > cursor.end || first > last) return;
  // The cursor takes the attribute's foreground, blinking or not: the CRTC's cursor dots
  // join the stream after the character's pattern.
  const uint8_t attr = s.cells[(static_cast<ptrdiff_t>(row) * s.columns + cursor.column) * 2 + 1];
  const uint64_t fg8 = Repeat8(attr & 0x0F);
  uint8_t* at = pixels + static_cast<ptrdiff_t>(row) * GlyphRows * stride +
                static_cast<ptrdiff_t>(cursor.column) * DotsPerCell(s);
  for (int y = first; y <= last; ++y) std::memcpy(at + y * stride, &fg8, 8);
}

void DrawRow(const TextScreen& s, int row, uint8_t* pixels, ptrdiff_t stride) {
  for (int from = 0; from < s.columns; from += SpanCells) {
    DrawSpan(s, row, from, std::min(SpanCells, s.columns - from), pixels, stride);
  }
  DrawCursor(s, row, pixels, stride);
}

}  // namespace

int ImageWidth(const TextScreen& screen) {
  return screen.columns * DotsPerCell(screen);
}
int ImageHeight(const TextScreen& screen) {
  return screen.rows * GlyphRows;
}

void Rasterize(const TextScreen& screen, uint8_t* pixels, ptrdiff_t stride) {
  RasterizeRows(screen, 0, screen.rows, pixels, stride);
}

void RasterizeRows(const TextScreen& screen, int firstRow, int rowCount, uint8_t* pixels,
                   ptrdiff_t stride) {
  const int from = std::max(firstRow, 0);
  const int to = std::min(firstRow + rowCount, screen.rows);
  for (int row = from; row < to; ++row) DrawRow(screen, row, pixels, stride);
}

uint64_t FrameAt(uint64_t microseconds) {
  // 70.087 Hz is 70087 frames in 10^9 us; split so the product cannot overflow.
  constexpr uint64_t Frames = 70087, Period = 1000000000;
  return (microseconds / Period) * Frames + (microseconds % Period) * Frames / Period;
}

uint64_t FrameStart(uint64_t frame) {
  constexpr uint64_t Frames = 70087, Period = 1000000000;
  return (frame * Period + Frames - 1) / Frames;
}

uint64_t NextPhaseChange(uint64_t microseconds) {
  const uint64_t frame = (FrameAt(microseconds) / CursorBlinkFrames + 1) * CursorBlinkFrames;
  return FrameStart(frame);
}

bool ShowsBlinkingText(const TextScreen& screen) {
  if (!screen.blink) return false;
  const int cells = screen.columns * screen.rows;
  for (int i = 0; i < cells; ++i)
    if (screen.cells[2 * i + 1] & 0x80) return true;
  return false;
}

bool ShowsCursor(const TextScreen& screen) {
  const Cursor& c = screen.cursor;
  return !c.hidden && c.start <= c.end && c.start < GlyphRows && c.row >= 0 &&
         c.row < screen.rows && c.column >= 0 && c.column < screen.columns;
}

uint64_t NextBlinkChange(const TextScreen& screen, uint64_t microseconds) {
  // The cursor's period divides the text's: with a cursor drawn every eighth frame counts.
  int period = 0;
  if (ShowsCursor(screen)) {
    period = CursorBlinkFrames;
  } else if (ShowsBlinkingText(screen)) {
    period = TextBlinkFrames;
  } else {
    return UINT64_MAX;
  }
  return FrameStart((FrameAt(microseconds) / period + 1) * period);
}

Phases PhasesAt(uint64_t microseconds) {
  const uint64_t frame = FrameAt(microseconds);
  return Phases{(frame / TextBlinkFrames) % 2 == 0, (frame / CursorBlinkFrames) % 2 == 0};
}

}  // namespace render

// The VGA's picture of a text page: cells, the character generator, the cursor and the two
// blink phases in; one palette index (0-15) per pixel out, 8 or 9 dots a cell and 16 scan
// lines a row, as mode 3 draws it. The colours are applied afterwards (render/palette.h), so
// a host can keep the index image and change only the palette, and a recorder can write it
// as a palette image directly.
//
// Plain C++ without the machine model; render/screen_snapshot.h copies the screen out of a
// pc::Machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vga_mode3.h"

namespace render {

constexpr int GlyphRows = Mode3CellHeight;  // scan lines of a cell

// 256 glyphs of 16 rows, one byte a row, the high bit the leftmost dot; glyph n starts at
// data + n * stride. A plain FontImage has stride 16; the VGA's plane 2 (pc::Vga::plane2)
// keeps each glyph in a 32-byte slot.
struct Glyphs {
  const uint8_t* data = nullptr;
  int stride = 16;
};

// The cursor as the CRTC holds it: the cell it stands on and its first and last scan line.
// The VGA draws nothing when start > end, nor when it is hidden.
struct Cursor {
  int row = 0;
  int column = 0;
  int start = 13;
  int end = 14;
  bool hidden = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// The two blink phases of a moment (see PhasesAt).
struct Phases {
  bool text = true;    // blinking cells show their character; off: only their background
  bool cursor = true;  // the cursor is drawn
};

// What the VGA draws from. `cells` holds rows * columns (character, attribute) pairs,
// row-major; mode 3 is 80 x 25 (one ScreenImage), and art files of other sizes use the same
// rules.
struct TextScreen {
  const uint8_t* cells = nullptr;
  int columns = Mode3Columns;
  int rows = Mode3Rows;
  Glyphs font;
  Cursor cursor;
  Phases phases;
  int cellWidth = Mode3CellWidth;  // 9 (720 dots a line) or 8 (640)
  // Attribute mode control bit 3, set by the BIOS: attribute bit 7 blinks and only eight
  // background colours exist. Clear (iCE colours), bit 7 selects the bright backgrounds.
  bool blink = true;
  // Attribute mode control bit 2, set in mode 3: the ninth dot of C0h-DFh repeats the eighth,
  // so box lines and blocks join; every other code has background there.
  bool lineGraphics = true;
};

// The picture's size in dots: columns * cellWidth by rows * 16.
int ImageWidth(const TextScreen& screen);
int ImageHeight(const TextScreen& screen);

// Draws the whole picture into `pixels`, `stride` bytes a scan line (at least ImageWidth),
// one palette index a dot.
void Rasterize(const TextScreen& screen, uint8_t* pixels, ptrdiff_t stride);

// Draws only text rows firstRow .. firstRow + rowCount - 1 (clipped to the screen).
// `pixels` is the whole picture's first dot, as for Rasterize; the dots of other rows are
// not touched, so a host can redraw the rows that changed.
void RasterizeRows(const TextScreen& screen, int firstRow, int rowCount, uint8_t* pixels,
                   ptrdiff_t stride);

// VGA timing: 70.087 frames a second (28.322 MHz, 900 dots by 449 lines). The attribute
// controller blinks text every 16 frames (16 on, 16 off) and the CRTC the cursor every 8.
constexpr double FrameRateHz = 70.087;
constexpr int TextBlinkFrames = 16;
constexpr int CursorBlinkFrames = 8;

// The frame in which a moment falls, counting from the first frame at time 0.
uint64_t FrameAt(uint64_t microseconds);
// The first microsecond of a frame: FrameAt(FrameStart(n)) == n, FrameAt(FrameStart(n) - 1)
// == n - 1.
uint64_t FrameStart(uint64_t frame);
// The blink phases at a moment: both on during the first frames after time 0.
Phases PhasesAt(uint64_t microseconds);
// The first moment after `microseconds` at which PhasesAt gives something else (every 8
// frames, about 114 ms): a recorder adds a frame there even while the program waits.
uint64_t NextPhaseChange(uint64_t microseconds);

// Whether the picture of `screen` depends on the text phase (a cell with the blink bit while
// blinking is on), and on the cursor phase (a cursor the CRTC draws on the screen).
bool ShowsBlinkingText(const TextScreen& screen);
bool ShowsCursor(const TextScreen& screen);
// The next frame boundary after `microseconds` at which the picture of `screen` changes by
// blinking alone, or UINT64_MAX if it never does.
uint64_t NextBlinkChange(const TextScreen& screen, uint64_t microseconds);

}  // namespace render

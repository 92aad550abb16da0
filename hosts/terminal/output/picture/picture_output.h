// The picture outputs' shared verbs (kitty_output.h, sixel_output.h): show the whole picture
// over a layout, send a strip of rows that changed, remove the picture. Each appends the
// bytes to send to `out`; none writes to the terminal itself.
//
// A picture is 720x400 palette indices (0-15), 720 bytes a line, as render::Rasterize draws
// mode 3 (640x400 in 8-dot cells for an output that takes them, kitty and sixel); the colours
// are the DAC's (render/palette.h).
#pragma once

#include <string>

#include "hosts/terminal/output/picture/picture_layout.h"
#include "render/palette.h"

namespace terminal {

class PictureOutput {
 public:
  virtual ~PictureOutput() = default;
  // The whole picture at `layout`, replacing whatever this output showed before.
  virtual void Show(const PictureLayout& layout, const uint8_t* picture,
                    const render::Palette& palette, std::string& out) = 0;
  // Picture lines first .. first + count - 1 are new; the rest is as last sent.
  virtual void Update(const uint8_t* picture, int first, int count, std::string& out) = 0;
  // Whether the output can move dots the terminal holds (kitty), and so takes Shift.
  virtual bool MovesDots() const { return false; }
  // The same lines, whose first `kept` dots are the ones last sent `by` dots further right
  // (the band moving a cell): only the dots past `kept` are sent.
  virtual void Shift(const uint8_t* picture, int first, int count, int /*by*/, int /*kept*/,
                     std::string& out) {
    Update(picture, first, count, out);
  }
  // Nothing of the picture stays on the screen or in the terminal's memory.
  virtual void Remove(std::string& out) = 0;
  // The bytes that take the picture at `layout` away, without changing what this output
  // knows: prepared in advance for a fatal fault's handler, which may not build them.
  virtual void AppendRemovalBytes(const PictureLayout& layout, std::string& out) const = 0;
  virtual bool Showing() const = 0;
  // An output that takes the picture at the VGA's own width (kitty, sixel) has 640 dots a
  // line in 8-dot cells, from the next Show on; the others keep 720.
  virtual bool TakesEightDotCells() const { return false; }
  virtual void SetPictureWidth(int /*dots*/) {}
};

// The lines where two pictures differ, among lines from .. from + lines - 1: first and count,
// count 0 when they are the same there.
struct ChangedLines {
  int first = 0, count = 0;
};
// Which of the 16 colours the lines `lines` of a picture (`stride` bytes a line, `width` dots)
// use, in `seen`.
void ColoursUsed(const uint8_t* picture, int width, int lines, ptrdiff_t stride, bool seen[16]);

ChangedLines CompareLines(const uint8_t* before, const uint8_t* after, int from = 0,
                          int lines = Mode3PictureHeight, int width = Mode3PictureWidth);

// How many dots from the left of every changed line of `after` are `before`'s from `by` dots
// on (0 when one line's first dot is not).
int ShiftedDots(const uint8_t* before, const uint8_t* after, ChangedLines changed, int width,
                int by);

// The changed lines to `output`: for one that moves dots, as a shift by one cell (`width` / 80
// dots) where all but the last four cells of each line moved so (the band; where less moved, as in
// the wipe's lines that repeat a cell, the lines whole take fewer bytes), else whole.
void SendChanges(PictureOutput& output, const uint8_t* before, const uint8_t* after,
                 ChangedLines changed, int width, std::string& out);

}  // namespace terminal

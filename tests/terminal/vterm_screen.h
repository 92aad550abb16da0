// A terminal screen in memory (libvterm) that the encoder's bytes are fed into, and the
// check that it shows what the PC's video memory holds.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>

#include "common/terminal_text/colour_model.h"
#include "common/terminal_text/frame_encoder.h"

namespace terminal_fixtures {

class VtermScreen {
 public:
  VtermScreen(int columns, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(const std::string& bytes);
  void Resize(int columns, int rows);

  // Empty when the screen shows `page` (80x25 character/attribute pairs) in its top-left
  // corner, mapped to Unicode and colours as `traits` says, with blanks in the default
  // colours beyond it and the cursor as given; otherwise the first difference.
  std::string Mismatch(const uint8_t* page, const terminal::ScreenCursor& cursor,
                       const terminal::EncoderTraits& traits) const;

  // The cell as libvterm holds it, its colours as the bytes set them.
  VTermScreenCell Cell(int row, int column) const;

  int scrolledLines() const { return scrolled_; }
  bool cursorVisible() const { return cursorVisible_; }

 private:
  static int PushLine(int cols, const VTermScreenCell* cells, void* user);
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user);
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int columns_, rows_;
  int scrolled_ = 0;
  bool cursorVisible_ = true;
};

}  // namespace terminal_fixtures

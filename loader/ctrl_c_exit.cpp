#include "loader/ctrl_c_exit.h"

#include "loader/font_switch.h"
#include "loader/show_look.h"
#include "screenutil/screen_utility.h"

// A Ctrl-C end stops the run wherever it is, perhaps with the hand-drawn character set in
// force or the cursor hidden: the prompt that follows must come up in the ordinary shapes and
// with a cursor. What the program never changed stays as the user had it, a font or cursor
// shape of their own among it. The show's colours, blink and cells go back first, as at an
// ordinary end; the load comes before the cursor because it may reset the cursor shape.
// Unlike the original (docs/differences.md); held by CtrlCEnd.PutsBackOnlyWhatTheRunChanged.
void RestoreDisplayForPrompt() {
  RestoreLook();
  if (TitleFontInForce != 0) LoadTextFont();
  if (CursorHidden != 0) CursorOn();
}

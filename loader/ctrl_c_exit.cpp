#include "loader/ctrl_c_exit.h"

#include "loader/font_switch.h"
#include "screenutil/screen_utility.h"

// A Ctrl-C end stops the run wherever it is, often with the hand-drawn character set in force
// and the cursor hidden: the prompt that follows must come up in the ordinary shapes and with
// a cursor. The load comes first because it resets the cursor shape.
void RestoreDisplayForPrompt() {
  LoadTextFont();
  CursorOn();
}

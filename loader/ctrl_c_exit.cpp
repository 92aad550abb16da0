#include "loader/ctrl_c_exit.h"

#include "screenutil/screen_utility.h"

// A Ctrl-C end stops the run wherever it is, often with the cursor hidden: the prompt that
// follows must not come up without one.
void RestoreDisplayForPrompt() {
  CursorOn();
}

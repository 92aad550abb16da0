// The program's main block: one straight run of steps, each exactly once, in this order.
#include "loader/credit_lines.h"
#include "loader/ctrl_c_exit.h"
#include "loader/font_switch.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

void ProgramMain() {
  CtrlCExitProc = RestoreDisplayForPrompt;
  // 1. Ctrl-Break is harmless from here to the end.
  InstallBreakGuard();
  // 2. A blank screen in the attribute the program found under the cursor.
  ClearScreen();
  // 3. The hand-drawn character set, in force while the logo, the band and the wipe show.
  LoadTitleFont();
  // 4. Hidden until the credits are written.
  CursorOff();
  // 5.-6. (the band's geometry and the placed screens come with the band)
  // 7.
  CursorOff();
  // 8.-9. (the band and the row-drop wipe)
  // 10. What was typed during the show never reaches the prompt.
  FlushKeyboard();
  // 11. A blank screen in the credit attribute.
  ClearScreen();
  // 12. The ordinary character set, for the credits and for after the end.
  LoadTextFont();
  // 13. A character-set load resets the cursor shape, and with it the hidden state.
  CursorOff();
  // 14.-15. The credits on rows 0-3, row 4 empty.
  for (const char* line : CreditLines) {
    WriteText(line);
    WriteLineEnd();
  }
  WriteLineEnd();
  // 16. The cursor back, at row 5, column 0, where the prompt follows.
  CursorOn();
  // 17.
  EndProcess(0);
}

// The program's main block: one straight run of steps, each exactly once, in this order.
#include "loader/credit_lines.h"
#include "loader/ctrl_c_exit.h"
#include "loader/font_switch.h"
#include "loader/scroll_band.h"
#include "loader/show_look.h"
#include "platform/runtime/runtime.h"
#include "screenutil/row_drop.h"
#include "screenutil/screen_utility.h"

void ProgramMain() {
  CtrlCExitProc = RestoreDisplayForPrompt;
  // 1. Ctrl-Break is harmless from here to the end.
  InstallBreakGuard();
  // 2. A blank screen in the attribute the program found under the cursor.
  ClearScreen();
  // 3. The hand-drawn character set, in force while the logo, the band and the wipe show.
  LoadTitleFont();
  // The show's own colours, iCE colours or 8-dot cells, if it asks for them, while the screen
  // is still blank.
  SetShowLook();
  // 4. Hidden until the credits are written.
  CursorOff();
  // 5. The band's byte counts.
  InitScrollGeometry();
  // 6. The scroll text parked behind the visible page, then the logo over the whole screen.
  PlaceScreens();
  // 7. Hidden again just before the band: the hidden state lives in the adapter, not in the
  // program, and the band must show no cursor whatever ran since step 4.
  CursorOff();
  // 8. The band runs until a key goes down.
  RunScrollBand();
  // 9. The rows fall off the bottom; the screen ends all zero.
  DropRows();
  // 10. What was typed during the show never reaches the prompt.
  FlushKeyboard();
  // 11. A blank screen in the credit attribute.
  ClearScreen();
  // The VGA as the prompt had it: the default colours before the ordinary set comes back.
  RestoreLook();
  // 12. The ordinary character set, for the credits and for after the end.
  LoadTextFont();
  // 13. A character-set load resets the cursor shape, and with it the hidden state.
  CursorOff();
  // 14.-15. The credits on rows 0-3, row 4 empty.
  for (int line = 0; line < CreditLineCount; ++line) {
    WriteText(FetchCreditLine(line));
    WriteLineEnd();
  }
  WriteLineEnd();
  // 16. The cursor back, at row 5, column 0, where the prompt follows.
  CursorOn();
  // 17. The end, exit code 0: the vectors start-up recorded go back first, so the break
  // guard's INT 1Bh leaves with the program.
  EndProcess(0);
}

#include "screenutil/row_drop.h"

#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

void DropRows() {
  // Taken from the screen at the start of every pass; zeroed only because its far address
  // is handed out before that.
  uint8_t SavedRow[Mode3RowBytes] = {};
  uint8_t BlankRow[Mode3RowBytes];
  const FarPtr saved = FarAddressOf(SavedRow, Mode3RowBytes);
  const FarPtr blank = FarAddressOf(BlankRow, Mode3RowBytes);
  FillBytes(blank, Mode3RowBytes, 0);

  int16_t PassOffset = (Mode3Rows - 1) * Mode3RowBytes;
  for (int16_t PassCounter = Mode3Rows; PassCounter >= 1; --PassCounter) {
    // A cursor shape reset by anything else meanwhile (a resident program, a mode or font
    // change) would show the cursor over the falling rows; every pass and step hides it again.
    CursorOff();
    MoveBytes(VideoAt(PassOffset), saved, Mode3RowBytes);
    int16_t FallOffset = PassOffset;
    for (int16_t StepCounter = PassCounter; StepCounter <= Mode3Rows; ++StepCounter) {
      // Down first, then blank: between the two copies the row stands twice and is never
      // missing from the screen. The last step lands it in the row behind the visible page.
      MoveBytes(saved, VideoAt(static_cast<int16_t>(FallOffset + Mode3RowBytes)), Mode3RowBytes);
      MoveBytes(blank, VideoAt(FallOffset), Mode3RowBytes);
      Delay(DropStepMs);
      FallOffset = static_cast<int16_t>(FallOffset + Mode3RowBytes);
      CursorOff();
    }
    PassOffset = static_cast<int16_t>(PassOffset - Mode3RowBytes);
  }
  FillBytes(VideoAt(0), Mode3PageBytes, 0);
}

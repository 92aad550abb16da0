#include "screenutil/row_drop.h"

#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

namespace {
FarPtr VideoAt(int16_t offset) {
  return FarAt(ColourTextSegment, static_cast<uint16_t>(offset));
}
}  // namespace

void DropRows() {
  // Taken from the screen at the start of every pass; zeroed only because its far address
  // is handed out before that.
  uint8_t SavedRow[ScreenRowBytes] = {};
  uint8_t BlankRow[ScreenRowBytes];
  const FarPtr saved = FarAddressOf(SavedRow, ScreenRowBytes);
  const FarPtr blank = FarAddressOf(BlankRow, ScreenRowBytes);
  FillBytes(blank, ScreenRowBytes, 0);

  int16_t PassOffset = (ScreenRowCount - 1) * ScreenRowBytes;
  for (int16_t PassCounter = ScreenRowCount; PassCounter >= 1; --PassCounter) {
    // A cursor shape reset by anything else meanwhile (a resident program, a mode or font
    // change) would show the cursor over the falling rows; every pass and step hides it again.
    CursorOff();
    MoveBytes(VideoAt(PassOffset), saved, ScreenRowBytes);
    int16_t FallOffset = PassOffset;
    for (int16_t StepCounter = PassCounter; StepCounter <= ScreenRowCount; ++StepCounter) {
      // Down first, then blank: between the two copies the row stands twice and is never
      // missing from the screen. The last step lands it in the row behind the visible page.
      MoveBytes(saved, VideoAt(static_cast<int16_t>(FallOffset + ScreenRowBytes)), ScreenRowBytes);
      MoveBytes(blank, VideoAt(FallOffset), ScreenRowBytes);
      Delay(DropStepMs);
      FallOffset = static_cast<int16_t>(FallOffset + ScreenRowBytes);
      CursorOff();
    }
    PassOffset = static_cast<int16_t>(PassOffset - ScreenRowBytes);
  }
  FillBytes(VideoAt(0), ScreenBytes, 0);
}

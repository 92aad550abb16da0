#include "loader/scroll_band.h"

#include "assets/assets.h"
#include "platform/platform.h"
#include "platform/runtime/runtime.h"
#include "screenutil/screen_utility.h"

int16_t ScrollBytes = 0;
int16_t RowStride = 0;
BandState Band = BandStart;
int16_t FrameWidth = 0;
int16_t RowSource = 0;
int16_t RowTarget = 0;
uint8_t StartPortByte = 0;
bool PortHasChanged = false;

namespace {

constexpr uint16_t KeyboardDataPort = 0x60;
// Set-1 scan codes: a key going down sends a byte below 80h, its release the same | 80h.
constexpr uint8_t ReleaseBit = 0x80;

}  // namespace

int16_t StoredScrollRows() {
  // Peeked at its far address, so that the word the image holds is the one used, never a
  // value the compiler took from the initialiser.
  return static_cast<int16_t>(PeekWord(FarAddressOf(&ScrollRows, sizeof ScrollRows)));
}

void InitScrollGeometry() {
  ScrollBytes = ScrollTextBytes;
  RowStride = static_cast<int16_t>(ScrollBytes / StoredScrollRows());
}

void PlaceScreens() {
  // The band reads the text back from video memory, so it goes in before anything is shown.
  CopyCells(FarAddressOf(ScrollTextBlock, ScrollTextBytes), VideoAt(ScratchOffset),
            static_cast<uint16_t>(ScrollTextBytes));
  CopyCells(FarAddressOf(LogoBlock, LogoBytes), VideoAt(0), LogoBytes);
}

int16_t FrameWidthOf(BandState band) {
  return band.TailPhase ? band.TailWidth : band.EnterWidth;
}

BandState AdvanceBand(BandState band) {
  if (band.EnterWidth == BandWidth) {
    band.ScrollColumn = static_cast<int16_t>(band.ScrollColumn + CellStep);
  } else {
    band.EnterWidth = static_cast<int16_t>(band.EnterWidth + CellStep);
  }
  return band;
}

BandState LeaveOrRestart(BandState band, int16_t rowStride) {
  // Past RowStride - BandWidth a full row would read beyond its own scroll-text row.
  if (rowStride - BandWidth < band.ScrollColumn && band.ScrollColumn < rowStride + 1) {
    band.TailWidth = static_cast<int16_t>(band.TailWidth - CellStep);
    band.TailPhase = true;
  }
  if (band.TailWidth == 0) band = BandStart;
  return band;
}

void DrawBandRows(int16_t rows) {
  RowSource = ScratchOffset;
  RowTarget = FirstRowTarget;
  for (int16_t row = 0; row < rows; ++row) {
    // Copies end at RowTarget - EnterWidth + FrameWidth: the entering text stays right-aligned
    // and, with EnterWidth at BandWidth, full and leaving text starts at the left edge.
    CopyCells(VideoAt(static_cast<int16_t>(RowSource + Band.ScrollColumn)),
              VideoAt(static_cast<int16_t>(RowTarget - Band.EnterWidth)),
              static_cast<uint16_t>(FrameWidth));
    RowSource = static_cast<int16_t>(RowSource + RowStride);
    RowTarget = static_cast<int16_t>(RowTarget + BandRowStep);
  }
}

bool KeyEndsBand(uint8_t portByte) {
  // The port keeps the last byte the keyboard sent. At the start that is the make code of the
  // key that launched the program while it is still held, or 00h on a machine that has had no
  // key since power-on; only a byte that came after the band began can be a key for it.
  // Unlike the original (docs/differences.md); held by KeyTable/HeldLaunchKey and KeyTest.
  if (portByte != StartPortByte) PortHasChanged = true;
  return PortHasChanged && portByte < ReleaseBit;
}

void RunScrollBand() {
  Band = BandStart;
  StartPortByte = ReadPort(KeyboardDataPort);
  PortHasChanged = false;
  for (;;) {
    CopyCells(FarAddressOf(LogoBlock, LogoBytes), VideoAt(0), LogoBytes);
    FrameWidth = FrameWidthOf(Band);
    DrawBandRows(StoredScrollRows());
    Band = AdvanceBand(Band);
    Delay(FrameDelayMs);
    Band = LeaveOrRestart(Band, RowStride);
    if (KeyEndsBand(ReadPort(KeyboardDataPort))) break;
  }
  // The key test only samples the port; the keystrokes themselves are still in the buffer.
  FlushKeyboard();
}

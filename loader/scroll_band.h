// The scroll band: a banner three rows high runs right to left along the bottom of the logo
// screen, one cell per frame, until a key goes down.
//
// The scroll text is parked in video memory behind the visible page and every frame copies
// its visible part from there, so a frame moves video memory within itself and reads the
// program's data only for the logo.
#pragma once

#include <stdint.h>

#include "assets/assets.h"
#include "platform/vga_mode3.h"

// Where the scroll text is parked, all ScrollTextBytes of it in use by the band: directly
// behind the 80x25 page.
constexpr int16_t ScratchOffset = Mode3PageBytes;
// Just past the first band row (screen row 22), whatever the number of band rows.
constexpr int16_t FirstRowTarget = 3680;
// One screen row of 80 cells: the distance between band rows and the most one row shows.
constexpr int16_t BandRowStep = Mode3RowBytes;
constexpr int16_t BandWidth = Mode3RowBytes;
// One cell: how far the text moves and the band grows or shrinks per frame.
constexpr int16_t CellStep = 2;
constexpr uint16_t FrameDelayMs = 28;
// One cycle of the band: the text comes in across the band, crosses its row and leaves, one
// cell a frame, and the band starts again empty: 1040, 560 or 400 frames for 1, 2 or 3 rows.
constexpr int16_t BandCycleFrames(int16_t scrollRows) {
  return static_cast<int16_t>((ScrollTextBytes / scrollRows + BandWidth) / CellStep);
}

// ScrollRows as the program's data holds it.
int16_t StoredScrollRows();

// Set once by InitScrollGeometry.
extern int16_t ScrollBytes;  // bytes of scroll text in use: 1920
extern int16_t RowStride;    // bytes per scroll-text row: ScrollBytes div ScrollRows

// Per frame and per band row.
extern int16_t FrameWidth;  // bytes copied per band row in this frame
extern int16_t RowSource;   // start of the parked scroll-text row being drawn
extern int16_t RowTarget;   // just past the end of the band row being drawn

// The port byte found when the band began, and whether the port has shown another since:
// until it has, that byte is the key that launched the program (or the power-on 00h) and
// ends nothing.
extern uint8_t StartPortByte;
extern bool PortHasChanged;

// ScrollBytes and RowStride.
void InitScrollGeometry();
// The scroll text parked at ScratchOffset, then the logo over the whole screen.
void PlaceScreens();
// Frames until a key goes down, then the keyboard buffer emptied; the screen keeps the last
// frame.
void RunScrollBand();

// The band's state, one value, so that its change from frame to frame can be worked out for
// any RowStride without the screen.
struct BandState {
  int16_t ScrollColumn;  // offset within each scroll-text row of the first byte shown
  int16_t EnterWidth;    // bytes shown per band row while the text comes in
  int16_t TailWidth;     // bytes shown per band row while the text leaves
  bool TailPhase;        // true while the text leaves
};
constexpr BandState BandStart = {0, 0, BandWidth, false};
// Set afresh on every entry to RunScrollBand.
extern BandState Band;

// The bytes each band row shows in a frame drawn in `band`.
int16_t FrameWidthOf(BandState band);
// After a frame's copies: the text grows in by a cell, or, once in full, moves on by one.
BandState AdvanceBand(BandState band);
// After a frame's delay: the text starts to leave once its rows' last BandWidth bytes have
// passed, and the start state comes back when it has gone.
BandState LeaveOrRestart(BandState band, int16_t rowStride);

// The band rows of one frame, `rows` of them from screen row 22 down, from Band's
// ScrollColumn and EnterWidth, FrameWidth and RowStride.
void DrawBandRows(int16_t rows);

// The key test on one byte read from the port: notes whether the port has changed since the
// band began and tells whether the band ends.
bool KeyEndsBand(uint8_t portByte);

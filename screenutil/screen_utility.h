// The screen utility unit: the cursor, the cell copy, the keyboard flush and the Ctrl-Break
// guard that the loader and the wipe are built from.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// 1 once InstallBreakGuard has run.
extern uint8_t GuardInstalled;
// The Ctrl-Break vector (INT 1Bh) found when the guard went in; kept, never used again.
extern FarPtr SavedBreakVector;
// Set by every Ctrl-Break that reaches BreakHandler, never cleared.
extern volatile uint8_t BreakSeen;

// 1 from CursorOff to CursorOn. A character-set load leaves it as it is: some BIOSes show the
// cursor again with the load (IBM's, SeaBIOS), others keep it hidden (DOSBox's).
extern uint8_t CursorHidden;

// The hardware cursor hidden (CH = 26h, CL = 07h) and shown as a bar on lines 5-6.
void CursorOff();
void CursorOn();

// The colour text page's byte at `offset`: where the logo, the band, the parked text and the
// wipe's rows are.
inline FarPtr VideoAt(int16_t offset) {
  return FarAt(ColourTextSegment, static_cast<uint16_t>(offset));
}

// Count div 2 words from Source to Destination in ascending order, then the last byte when
// Count is odd. The ranges never overlap and stay inside their segments.
void CopyCells(FarPtr Source, FarPtr Destination, uint16_t Count);

// Pending keystrokes are thrown away; nothing is read.
void FlushKeyboard();

// From here to the end of the process Ctrl-Break shows nothing and ends nothing. A second
// call does nothing.
void InstallBreakGuard();

// The INT 1Bh routine of the guard; the BIOS keyboard interrupt runs it on Ctrl-Break.
void BreakHandler();

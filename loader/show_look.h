// The show's look on the VGA: its own 16 colours, iCE colours (blink off) and 8-dot cells, as
// its ShowLook asks, set for the show and put back for the credits and the prompt.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// The register set of the look's BIOS calls; the BIOS's answer lands here, unread.
extern Registers LookRegs;

// The ShowLook flags in force on the VGA: set by SetShowLook, cleared by RestoreLook.
extern uint8_t LookInForce;

// What ShowLook asks for, on a blank screen before the show is placed. A show that asks for
// nothing makes no call at all.
void SetShowLook();
// The default colours, the blink and 9-dot cells back, each only if SetShowLook changed it.
void RestoreLook();

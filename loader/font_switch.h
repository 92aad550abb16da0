// The two character sets into the adapter: the hand-drawn one for the show, the ordinary one
// for the credits and for after the end.
#pragma once

#include "platform/platform.h"

// The register set both loaders hand to INT 10h; the BIOS's answer lands here, unread.
extern Registers FontRegs;

// 1 from LoadTitleFont to LoadTextFont: the hand-drawn set is the one in the adapter.
extern uint8_t TitleFontInForce;

// Each sets the credits' text colour, then loads its set whole: 256 glyphs from code 0.
void LoadTitleFont();
void LoadTextFont();

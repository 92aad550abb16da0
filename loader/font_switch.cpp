#include "loader/font_switch.h"

#include "assets/assets.h"
#include "loader/text_colour.h"

Registers FontRegs;
uint8_t TitleFontInForce = 0;

// INT 10h AX=1110h copies the glyphs into character-generator block 0, the one text mode
// shows, and sets the display up again for their height: 16 rows on 400 scan lines keeps 25
// rows. It also gives the cursor the default shape for that height, which shows it again.
static void LoadFont(const uint8_t* glyphs) {
  SetCreditTextColour();
  const FarPtr at = FarAddressOf(glyphs, FontBytes);
  FontRegs.AX = 0x1110;  // load a user character set, then adjust the display to it
  FontRegs.BX = 0x1000;  // BH 16 bytes a glyph, BL block 0
  FontRegs.CX = 256;
  FontRegs.DX = 0;
  FontRegs.ES = at.Segment;
  FontRegs.BP = at.Offset;
  CallInterrupt(0x10, FontRegs);
}

void LoadTitleFont() {
  TitleFontInForce = 1;
  LoadFont(TitleFont);
}

void LoadTextFont() {
  LoadFont(TextFont);
  TitleFontInForce = 0;
}

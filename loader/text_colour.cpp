#include "loader/text_colour.h"

#include "platform/runtime/runtime.h"

// Light grey (7) keeps the background of the prompt the program was started from. On a
// light-grey background that would be light grey on light grey, and the credits would not
// show: black (0) is used there instead, unlike the original (docs/differences.md); held by
// FontSwitch.TextAttributeAfterALoad.
void SetCreditTextColour() {
  const bool lightGreyBackground = (TextAttr & 0x70) == 0x70;
  TextColor(lightGreyBackground ? 0x00 : 0x07);
}

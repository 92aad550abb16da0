// The text colour each character-set loader sets before it loads: the colour of the credits.
#pragma once

void SetCreditTextColour();

// The built-in show's look: none of its own. The DAC registers are read only when the flags
// ask for them, so they stay zero: in the packed .COM a run of zeros costs next to nothing.
#include "assets/assets.h"

const uint8_t ShowLook[ShowLookBytes] = {};

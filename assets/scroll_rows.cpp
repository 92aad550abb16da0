// The built-in show's band rows. A word of data rather than an immediate in the code, so that
// a show of one or two rows is the same program with another value here.
#include "assets/assets.h"

const int16_t ScrollRows = BuiltInScrollRows;

// The block copy every screen image moves with: whole words first, as REP MOVSW moves them,
// so a screen of 4000 bytes takes 2000 bus cycles instead of 4000.
#include "screenutil/screen_utility.h"

void CopyCells(FarPtr Source, FarPtr Destination, uint16_t Count) {
  CopyFar(Source, Destination, Count);
}

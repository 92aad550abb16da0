// The row-drop wipe that ends the show: the screen rows fall off the bottom edge one after
// another, bottom row first, one screen row per 10 ms step, and the screen ends all zero.
#pragma once

#include <stdint.h>

#include "platform/vga_mode3.h"

constexpr uint16_t DropStepMs = 10;

// 325 steps of 10 ms that nothing cuts short. Afterwards offsets 0-3999 are zero, the cursor
// is hidden and offsets 4000-4159 hold the row that was the top one when the wipe began.
void DropRows();

// The shape of a show as the program reads it, which every show of other art must fit: the
// scroll text parked behind the page, the band's rows and the credit lines. Plain constants,
// for the program and for every tool that makes, reads or checks a show.
#pragma once

#include <stdint.h>

// The scroll text: ScrollRows rows one after the other, top row first, 1920 bytes whatever
// the rows (320, 480 or 960 cells a row for 3, 2 or 1 rows).
constexpr uint16_t ScrollTextBytes = 1920;

// The band's rows: 1, 2 or 3; the built-in show has 3.
constexpr int16_t LeastScrollRows = 1;
constexpr int16_t MostScrollRows = 3;
constexpr int16_t BuiltInScrollRows = 3;
constexpr bool IsScrollRowCount(int rows) {
  return rows >= LeastScrollRows && rows <= MostScrollRows;
}

// The credits: four lines, each fixed-size text of at most 79 characters, so that none
// reaches the right edge, then NUL bytes to the end.
constexpr int CreditLineCount = 4;
constexpr uint16_t CreditLineBytes = 80;

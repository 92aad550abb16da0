// Where the 4:3 shape puts source lines of a 400-line picture on its 540 lines, worked out by
// hand from the nearest-line rule (line d shows the source line under its centre,
// (d + 1/2) x 400/540): 20 source lines to every 27 output lines, 7 of the 20 shown twice.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/png/png_reader.h"

namespace testing_support {

struct MonitorRow {
  int source;
  std::vector<int> lines;  // the output lines that show it, in order
};

inline const std::vector<MonitorRow>& MonitorRows540() {
  static const std::vector<MonitorRow> rows = {
      {0, {0}},   {1, {1, 2}},    {2, {3}},     {3, {4}},          {4, {5, 6}},  {19, {26}},
      {20, {27}}, {21, {28, 29}}, {200, {270}}, {398, {537, 538}}, {399, {539}},
  };
  return rows;
}

// A 720x540 picture against the 720x400 one of the same moment: each source line of the
// table where the 4:3 shape puts it.
inline void ExpectMonitorRows(const png::RgbImage& dots, const png::RgbImage& tall) {
  ASSERT_EQ(dots.rgb.size(), size_t{720} * 400 * 3);
  ASSERT_EQ(tall.rgb.size(), size_t{720} * 540 * 3);
  const size_t line = 720 * 3;
  for (const MonitorRow& row : MonitorRows540()) {
    for (const int at : row.lines)
      EXPECT_TRUE(std::equal(dots.rgb.begin() + row.source * line,
                             dots.rgb.begin() + (row.source + 1) * line,
                             tall.rgb.begin() + at * line))
          << "source line " << row.source << " at " << at;
  }
}

}  // namespace testing_support

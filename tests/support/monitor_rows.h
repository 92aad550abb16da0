// Where the 4:3 shape puts source lines of a 400-line picture on its 540 lines, worked out by
// hand from the nearest-line rule (line d shows the source line under its centre,
// (d + 1/2) x 400/540): 20 source lines to every 27 output lines, 7 of the 20 shown twice.
#pragma once

#include <vector>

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

}  // namespace testing_support

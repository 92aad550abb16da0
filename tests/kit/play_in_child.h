// A show run on the software PC in a child process (a process runs the program only once),
// its screens read back: band frames counted from 1 at the band's first 28 ms wait, the
// character set during the band, and the text page and character set at the end.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "common/command_line/show_files.h"

namespace kit_test {

struct PlayPlan {
  std::vector<int> frames;  // band frames whose screens are kept
  int keepFramesUpTo = 0;   // and every frame up to this one
  int keyAfterFrame = 0;    // the space bar just after this band frame's wait begins; 0: none
  std::vector<std::pair<uint64_t, uint16_t>> keysAtMs;  // keys at virtual milliseconds
  std::vector<int> wipeSteps;  // the wipe's 10 ms waits (from 1) whose screens are kept
};

struct Played {
  std::map<int, std::vector<uint8_t>> frames;  // band frame -> text page
  std::map<int, std::vector<uint8_t>> wipe;    // wipe step -> text page
  std::vector<uint8_t> titleFont;              // plane 2 (32-byte slots) during the band
  std::vector<uint8_t> end;                    // the text page at the end
  std::vector<uint8_t> endFont;                // plane 2 at the end
  int exitCode = -1;
};

Played PlayInChild(const command_line::ShowFiles& files, const PlayPlan& plan);

}  // namespace kit_test

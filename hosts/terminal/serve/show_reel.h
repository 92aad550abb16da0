// The show's screens, computed once for every viewer: the software PC runs the program once a
// process (its state is the program's module state), so each run is made in a child process
// on the virtual clock and its screens come back over a pipe. The opening is the logo and
// one cycle of the band; an ending is what follows a key at one band frame, the wipe and the
// credits, made the first time a viewer presses a key at that frame.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/show/show.h"
#include "render/screen_snapshot.h"

namespace serve {

struct Shot {
  uint64_t us = 0;  // from the program's start (the opening) or from the key (an ending)
  render::ScreenSnapshot screen;
};

struct Opening {
  std::vector<Shot> shots;   // every change up to the band's start and one cycle after it
  uint64_t bandStartUs = 0;  // the band's first 28 ms wait
  uint64_t cycleUs = 0;
  int cycleFrames = 0;
};

struct Ending {
  std::vector<Shot> shots;  // the band frame the key came in, the wipe, the credits
  uint64_t endUs = 0;       // when the program ended, from the key
};

// Runs in the calling process, which must not have run the program before.
bool CaptureOpening(const show::Show& show, Opening& opening, std::string& error);
bool CaptureEnding(const show::Show& show, const Opening& opening, int frame, Ending& ending,
                   std::string& error);

// The shots of a run as bytes through a pipe, and back.
std::string ShotBytes(const std::vector<Shot>& shots, uint64_t a, uint64_t b);
bool ShotsFromBytes(const std::string& bytes, std::vector<Shot>& shots, uint64_t& a, uint64_t& b);

// A child process that runs `work` and writes what it returns (or nothing on failure) to a
// pipe; the pipe's reading end (non-blocking) and the child's id.
struct ChildRun {
  pid_t pid = -1;
  int fd = -1;
};
ChildRun StartChild(const std::function<std::string()>& work);

// The screen the shots show at `us`: the last shot at or before it (the first before any).
const Shot& ShotAt(const std::vector<Shot>& shots, uint64_t us);

}  // namespace serve

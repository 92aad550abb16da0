// The latest moment of the virtual clock a tool or the page's test parameters run the program
// to: ten minutes, far past the band's longest cycle (29 s) and the wipe; the band without a
// key never ends, so every run to a moment needs a bound, the same for all.
#pragma once

#include <cstdint>

namespace command_line {

constexpr uint64_t LatestMomentMs = 600000;

}  // namespace command_line

// What the page's address asks of a run, as the page passes it on (its query parameters as
// arguments). A plain address plays the show at its pace. For tests only, under names no site
// or person puts into a link: `glowbug-test-screen=MS` runs on the virtual clock without
// pacing and stops at the program's first wait at or after MS virtual milliseconds (the
// moment glowbug-render --screen draws), and `glowbug-test-key=MS:CODE` presses a key there
// (make code in hex, held 100 ms); MS at most glowbug-render's bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct PageOptions {
  int64_t screenMs = -1;  // negative: the paced show
  struct Key {
    uint64_t atMs;
    uint16_t code;
  };
  std::vector<Key> keys;
};

// The address parameters' names, and the arguments the page makes of them ("--" + name).
constexpr const char* ScreenParameter = "glowbug-test-screen";
constexpr const char* KeyParameter = "glowbug-test-key";

// From "--glowbug-test-screen MS" and "--glowbug-test-key MS:CODE" arguments, every MS within
// command_line::LatestMomentMs; false with `error` set for anything else.
bool ParsePageOptions(int argc, const char* const* argv, PageOptions& options, std::string& error);

}  // namespace web

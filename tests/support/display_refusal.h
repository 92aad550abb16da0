// An X client that could not reach the display, told from one that failed on its own: an X
// server under load now and then refuses or drops a new client, which says nothing about the
// program under test. A harness that sees one of these starts the client again, for at most
// DisplayRetryLimit, and a failure after that is the test's.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <string_view>

namespace testing_support {

constexpr std::chrono::seconds DisplayRetryLimit{30};
constexpr std::chrono::milliseconds DisplayRetryPause{500};

// What the clients the tests start write when the display would not take them: SDL 1.2 and 2
// (DOSBox, glowbug-window), Xlib and Xt (xdotool, xterm), GLFW (kitty).
inline bool DisplayRefused(std::string_view log) {
  static constexpr std::string_view Said[] = {
      "can't init sdl",
      "couldn't open x11 display",
      "no available video device",
      "cannot open display",
      "can't open display",
      "unable to open display",
      "failed to open display",
      "maximum number of clients reached",
  };
  std::string lower(log);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(std::begin(Said), std::end(Said),
                     [&](std::string_view said) { return lower.find(said) != std::string::npos; });
}

}  // namespace testing_support

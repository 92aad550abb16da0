// A whole run of the program through glowbug-trace, started as a child process (so that the
// program's module state is fresh every time), with its JSON Lines read back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

struct TraceRun {
  int exitCode = -1;
  std::vector<nlohmann::json> events;
  std::string standardError;

  // The events of one kind ("int", "wait", "copy", ...), in order.
  std::vector<nlohmann::json> Of(const std::string& kind) const;
  // The last event, which for a finished run is "exit" (or "limit").
  const nlohmann::json& Last() const { return events.back(); }
};

// Runs glowbug-trace with `arguments`; fails the current test if it cannot be started or
// prints something that is not JSON.
TraceRun RunTrace(const std::vector<std::string>& arguments);

// The bytes of a "vram" hex string.
std::vector<uint8_t> HexBytes(const std::string& hex);

// The 80x25 screen of a "vram" hex string as text rows (characters only).
std::vector<std::string> ScreenRows(const std::string& vramHex);

}  // namespace testing_support

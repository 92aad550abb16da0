/*
 * Runs the trace program to its end, turns each output line into a JSON event, and decodes hex
 * dumps of screen memory into bytes and text rows. Problems with the run are reported as non-fatal
 * test failures, so callers still get a TraceRun.
 */
#include "tests/support/trace_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/child_process.h"

namespace testing_support {

std::vector<nlohmann::json> TraceRun::Of(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events)
    if (e.value("ev", "") == kind) out.push_back(e);
  return out;
}

TraceRun RunTrace(const std::vector<std::string>& arguments) {
  TraceRun run;
  std::vector<std::string> argv = {GLOWBUG_TRACE_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildResult child;
  try {
    child = RunChild(argv);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cannot run " << argv[0] << ": " << e.what();
    // exitCode is still -1 here and the events are empty.
    return run;
  }
  run.exitCode = child.exitCode;
  run.standardError = child.err;
  const std::string& out = child.out;

  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // With exceptions off, a bad line yields a discarded value; it is reported and skipped, and
    // later lines still count.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded()) {
      ADD_FAILURE() << "glowbug-trace printed a line that is not JSON: " << line.substr(0, 200);
      continue;
    }
    run.events.push_back(std::move(parsed));
  }
  return run;
}

std::vector<uint8_t> HexBytes(const std::string& hex) {
  // Two digits make a byte: "41b0" gives 0x41, 0xB0. An odd last digit is dropped.
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return bytes;
}

// A cell takes two bytes, character first: row 1, column 0 is byte 160. Fewer than 3999 bytes make
// at() throw.
std::vector<std::string> ScreenRows(const std::string& vramHex) {
  const std::vector<uint8_t> bytes = HexBytes(vramHex);
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c)
      row += static_cast<char>(bytes.at(static_cast<size_t>((r * 80 + c) * 2)));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace testing_support

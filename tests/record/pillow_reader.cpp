/*
 * Runs the script in a child process and parses what it prints; a failure is recorded on the
 * current test, yet a value still comes back.
 */
#include "tests/record/pillow_reader.h"

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace record_test {

bool PillowAvailable() {
  return std::string(RECORD_PIL_PYTHON).size() > 0;
}

nlohmann::json ReadWithPillow(const std::string& path) {
  const testing_support::ChildResult r =
      testing_support::RunChild({RECORD_PIL_PYTHON, RECORD_READ_APNG_SCRIPT, path});
  if (r.exitCode != 0) {
    ADD_FAILURE() << "Pillow could not read " << path << ": " << r.err;
    return nlohmann::json::object();
  }
  // With exceptions off, bad JSON comes back as a discarded value.
  auto parsed = nlohmann::json::parse(r.out, nullptr, false);
  if (parsed.is_discarded()) ADD_FAILURE() << "read_apng.py printed no JSON: " << r.out;
  return parsed;
}

}  // namespace record_test

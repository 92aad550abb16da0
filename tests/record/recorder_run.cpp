/*
 * Runs the two record programs as child processes and hands back their results. RunModel also
 * loads the files its child wrote.
 */
#include "tests/record/recorder_run.h"

#include <gtest/gtest.h>

namespace record_test {

ChildResult RunRecorder(const std::vector<std::string>& arguments, long fileSizeLimit) {
  std::vector<std::string> argv = {GLOWBUG_RECORD_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunChild(argv, fileSizeLimit);
}

Model RunModel(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> argv = {RECORD_MODEL_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(folder + "/model.json");
  argv.push_back(folder + "/first.raw");
  const ChildResult r = RunChild(argv);
  Model model;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With exceptions off, bad JSON gives a discarded value, which the next check reports as a test
  // failure.
  model.json = nlohmann::json::parse(ReadFile(folder + "/model.json"), nullptr, false);
  EXPECT_FALSE(model.json.is_discarded());
  const std::string raw = ReadFile(folder + "/first.raw");
  model.firstWait.assign(raw.begin(), raw.end());
  return model;
}

std::vector<uint64_t> Model::Boundaries() const {
  std::vector<uint64_t> out;
  for (const auto& f : json["frames"]) out.push_back(f["ms"].get<uint64_t>());
  // The end closes the last frame: frames at 0 and 40 ending at 100 give 0, 40, 100.
  out.push_back(json["end_ms"].get<uint64_t>());
  return out;
}

}  // namespace record_test

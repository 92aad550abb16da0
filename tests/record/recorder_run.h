// glowbug-record and record_model as children, with their results where the tests want them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace record_test {

using testing_support::ChildResult;
using testing_support::ReadFile;
using testing_support::RunChild;

ChildResult RunRecorder(const std::vector<std::string>& arguments, long fileSizeLimit = -1);

struct Model {
  nlohmann::json json;             // see record_model.cpp
  std::vector<uint8_t> firstWait;  // palette indices of the picture at the first wait
  // The frames' start times (ms) and, for the last, the end, in one list.
  std::vector<uint64_t> Boundaries() const;
};

// record_model with `arguments`, its files in `folder`.
Model RunModel(const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace record_test

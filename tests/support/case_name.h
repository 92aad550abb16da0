// A table case's name as a GoogleTest name: letters and digits kept, the rest '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char ch : std::string(info.param.name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

}  // namespace testing_support

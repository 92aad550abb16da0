// Counts in messages: "1 column", "2 columns".
#pragma once

#include <string>

namespace artfiles {

inline std::string Count(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace artfiles

// A whole command-line value as a number: all of it, nothing before or after.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace command_line {

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace command_line

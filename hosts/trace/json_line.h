// One JSON object on one line, built field by field: the trace's output format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trace {

class JsonLine {
 public:
  explicit JsonLine(std::string_view event);
  JsonLine& Field(std::string_view name, std::string_view text);  // a JSON string
  JsonLine& Number(std::string_view name, int64_t value);
  JsonLine& Millis(std::string_view name, uint64_t microseconds);  // 28 or 28.5
  JsonLine& Bool(std::string_view name, bool value);
  JsonLine& Hex(std::string_view name, uint32_t value, int digits);            // "0fa0"
  JsonLine& Bytes(std::string_view name, const uint8_t* data, size_t length);  // hex string
  JsonLine& Raw(std::string_view name, std::string_view json);
  std::string Finish();

 private:
  void Key(std::string_view name);
  std::string text_;
};

std::string HexString(uint32_t value, int digits);

}  // namespace trace

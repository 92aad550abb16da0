/*
 * Builds one JSON object as text, piece by piece. The constructor opens it with the event name,
 * the field methods append a comma, a quoted name and a value through Key, and Finish closes it.
 * Because the event is already there, every field can start with its comma unconditionally. Only
 * values given to Field are escaped; names, events and raw JSON go in as they are, so callers must
 * pass text that is valid there.
 */
#include "hosts/trace/json_line.h"

#include <cstdio>

namespace trace {

// Fills from the right, so missing digits stay zero and excess high ones are dropped: 0xFA0 with 4
// digits gives 0fa0, with 2 gives a0.
std::string HexString(uint32_t value, int digits) {
  static const char* const Digits = "0123456789abcdef";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<size_t>(i)] = Digits[value & 15];
  return out;
}

JsonLine::JsonLine(std::string_view event) {
  text_ = "{\"ev\":\"";
  text_ += event;
  text_ += '"';
}

void JsonLine::Key(std::string_view name) {
  text_ += ",\"";
  text_ += name;
  text_ += "\":";
}

JsonLine& JsonLine::Field(std::string_view name, std::string_view value) {
  Key(name);
  text_ += '"';
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += c;
    } else if (u < 0x20 || u >= 0x7F) {
      // Code page 437 bytes and control characters, one \u escape each: the bytes survive.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      text_ += escape;
    } else {
      text_ += c;
    }
  }
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::Number(std::string_view name, int64_t value) {
  Key(name);
  text_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Millis(std::string_view name, uint64_t microseconds) {
  Key(name);
  text_ += std::to_string(microseconds / 1000);
  // Whole milliseconds get no fraction, others exactly three digits: 28000 gives 28, 28005 gives
  // 28.005.
  if (microseconds % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(microseconds % 1000));
    text_ += fraction;
  }
  return *this;
}

JsonLine& JsonLine::Bool(std::string_view name, bool value) {
  Key(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Hex(std::string_view name, uint32_t value, int digits) {
  Key(name);
  text_ += '"';
  text_ += HexString(value, digits);
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::Bytes(std::string_view name, const uint8_t* data, size_t length) {
  static const char* const Digits = "0123456789abcdef";
  Key(name);
  text_ += '"';
  const size_t start = text_.size();
  text_.resize(start + length * 2);
  for (size_t i = 0; i < length; ++i) {
    text_[start + 2 * i] = Digits[data[i] >> 4];
    text_[start + 2 * i + 1] = Digits[data[i] & 15];
  }
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::Raw(std::string_view name, std::string_view json) {
  Key(name);
  text_ += json;
  return *this;
}

std::string JsonLine::Finish() {
  text_ += "}\n";
  // Moves the text out, so this must be the last call on the object.
  return std::move(text_);
}

}  // namespace trace

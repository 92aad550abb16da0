#include "common/files/shown_name.h"

namespace files {

std::string ShownName(std::string_view name) {
  static const char* const Digits = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += Digits[byte >> 4];
      shown += Digits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string ShownInputName(std::string_view name) {
  return name == "-" ? std::string("standard input") : ShownName(name);
}

}  // namespace files

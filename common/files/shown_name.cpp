#include "common/files/shown_name.h"

#include <cstdint>

#include "common/files/utf8.h"

namespace files {
namespace {

constexpr const char* Digits = "0123456789abcdef";

void Escape(std::string& shown, uint8_t byte) {
  shown += "\\x";
  shown += Digits[byte >> 4];
  shown += Digits[byte & 15];
}

// Characters a terminal acts on or that change how the rest of the line reads: the C1
// controls (U+009B is CSI and U+009D OSC to a terminal reading 8-bit controls), the line
// and paragraph separators, and the bidirectional overrides and isolates.
bool Unprintable(char32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) ||
         point == 0xFEFF;
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  const auto* at = reinterpret_cast<const uint8_t*>(name.data());
  const auto* const end = at + name.size();
  while (at < end) {
    const uint8_t byte = *at;
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      Escape(shown, byte);
    } else if (byte >= 0x80) {
      // A byte that is not part of well-formed UTF-8 is shown as its value; so is each byte
      // of a character a terminal would act on.
      int length = 0;
      const char32_t point = DecodeUtf8(at, end, length);
      if (point == NotUtf8) {
        Escape(shown, byte);
      } else if (Unprintable(point)) {
        for (int i = 0; i < length; ++i) Escape(shown, at[i]);
        at += length;
        continue;
      } else {
        shown.append(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
        at += length;
        continue;
      }
    } else {
      shown += static_cast<char>(byte);
    }
    ++at;
  }
  return shown;
}

std::string ShownInputName(std::string_view name) {
  return name == "-" ? std::string("standard input") : ShownName(name);
}

}  // namespace files

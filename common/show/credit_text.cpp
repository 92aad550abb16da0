#include "common/show/credit_text.h"

#include <cstdio>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/file_bytes.h"
#include "common/files/utf8.h"
#include "common/terminal_text/cp437_unicode.h"

namespace show {

namespace {

// The code page 437 byte for `point`, or 0 when it has none a credit line may hold: the
// printable ASCII, the house (7Fh) and the upper half, FFh as the no-break space it is. The
// symbols of 01h-1Fh are refused, as the console would take some of those bytes for line
// ends.
uint8_t Cp437Byte(char32_t point) {
  if (point >= 0x20 && point < 0x7F) return static_cast<uint8_t>(point);
  if (point == 0x2302) return 0x7F;
  if (point == 0x00A0) return 0xFF;
  for (int code = 0x80; code < 0xFF; ++code)
    if (terminal::Cp437CodePoint(static_cast<uint8_t>(code)) == point)
      return static_cast<uint8_t>(code);
  return 0;
}

std::string Hex(char32_t point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
  return text;
}

}  // namespace

CreditText ParseCreditLines(std::span<const uint8_t> bytes, const std::string& file) {
  CreditText lines{};
  const uint8_t* at = bytes.data();
  const uint8_t* const end = at + bytes.size();
  // A UTF-8 byte-order mark, as some editors write one.
  if (bytes.size() >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF) at += 3;
  int line = 0, column = 0;
  while (at < end) {
    if (*at == '\n' || (*at == '\r' && at + 1 < end && at[1] == '\n')) {
      at += *at == '\r' ? 2 : 1;
      ++line;
      column = 0;
      continue;
    }
    if (line >= CreditLineCount)
      throw artfiles::ArtFileError(file, "has more than " + std::to_string(CreditLineCount) +
                                             " lines; the show leaves " +
                                             std::to_string(CreditLineCount) + " credit lines");
    int length = 0;
    const char32_t point = files::DecodeUtf8(at, end, length);
    const std::string where =
        "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": ";
    if (point == files::NotUtf8) throw artfiles::ArtFileError(file, where + "not UTF-8");
    const uint8_t code = Cp437Byte(point);
    if (code == 0)
      throw artfiles::ArtFileError(file, where + Hex(point) +
                                             " is not a character of code page 437 a credit "
                                             "line can show");
    if (column == MostCreditCharacters)
      throw artfiles::ArtFileError(file, "line " + std::to_string(line + 1) + " is longer than " +
                                             std::to_string(MostCreditCharacters) +
                                             " characters, the most a screen row shows unwrapped");
    lines[static_cast<size_t>(line)][static_cast<size_t>(column)] = static_cast<char>(code);
    ++column;
    at += length;
  }
  return lines;
}

CreditText ReadCreditLines(const std::filesystem::path& path) {
  return ParseCreditLines(artfiles::ReadFileBytes(path, MostCreditFileBytes, "a credits text"),
                          path.string());
}

}  // namespace show

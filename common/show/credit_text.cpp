#include "common/show/credit_text.h"

#include <cstdio>

#include "common/artfiles/art_file_error.h"
#include "common/artfiles/file_bytes.h"

namespace show {

namespace {

// Code page 437's upper half, 80h-FFh, by the code point each glyph stands for.
constexpr char32_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The code page 437 byte for `point`, or 0 when it has none a credit line may hold: the
// printable ASCII, the house (7Fh) and the upper half. The symbols of 01h-1Fh are refused, as
// the console would take some of those bytes for line ends.
uint8_t Cp437Byte(char32_t point) {
  if (point >= 0x20 && point < 0x7F) return static_cast<uint8_t>(point);
  if (point == 0x2302) return 0x7F;
  for (int i = 0; i < 128; ++i)
    if (UpperHalf[i] == point && point != 0x20) return static_cast<uint8_t>(0x80 + i);
  return 0;
}

// One UTF-8 sequence from `at`, or U+FFFFFFFF for a malformed one; `length` its bytes.
char32_t DecodeUtf8(const uint8_t* at, const uint8_t* end, int& length) {
  const uint8_t lead = at[0];
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || end - at < length) {
    length = 1;
    return 0xFFFFFFFF;
  }
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) {
      length = i;
      return 0xFFFFFFFF;
    }
    point = point << 6 | (at[i] & 0x3F);
  }
  return point;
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
    const char32_t point = DecodeUtf8(at, end, length);
    const std::string where =
        "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": ";
    if (point == 0xFFFFFFFF) throw artfiles::ArtFileError(file, where + "not UTF-8");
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

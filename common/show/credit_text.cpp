#include "common/show/credit_text.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "common/files/file_bytes.h"
#include "common/files/file_error.h"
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

namespace {

struct StandIn {
  char32_t point;
  const char* text;
};

// Characters outside code page 437 that credits often hold, with the plain text that says
// the same in it.
constexpr StandIn StandIns[] = {
    {0x00A9, "(c)"}, {0x00AE, "(r)"}, {0x2122, "(tm)"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""},  {0x00AB, "<<"},  {0x00BB, ">>"},   {0x2018, "'"},  {0x2019, "'"},
    {0x201A, "'"},   {0x2013, "-"},   {0x2014, "-"},    {0x2012, "-"},  {0x2010, "-"},
    {0x2026, "..."}, {0x20AC, "EUR"}, {0x2022, "\xF9"}, {0x00D8, "0"},  {0x00F8, "o"},
    {0x00C0, "A"},   {0x00C1, "A"},   {0x00C2, "A"},    {0x00C3, "A"},  {0x00E3, "a"},
    {0x00C8, "E"},   {0x00CA, "E"},   {0x00CB, "E"},    {0x00CC, "I"},  {0x00CD, "I"},
    {0x00CE, "I"},   {0x00CF, "I"},   {0x00D2, "O"},    {0x00D3, "O"},  {0x00D4, "O"},
    {0x00D5, "O"},   {0x00F5, "o"},   {0x00D9, "U"},    {0x00DA, "U"},  {0x00DB, "U"},
    {0x00DD, "Y"},   {0x00FD, "y"},   {0x0160, "S"},    {0x0161, "s"},  {0x017D, "Z"},
    {0x017E, "z"},   {0x0141, "L"},   {0x0142, "l"},    {0x00D0, "D"},  {0x00F0, "d"},
    {0x00DE, "Th"},  {0x00FE, "th"},  {0x0152, "OE"},   {0x0153, "oe"}};

const char* StandInFor(char32_t point) {
  for (const StandIn& standIn : StandIns)
    if (standIn.point == point) return standIn.text;
  return nullptr;
}

// A stand-in as the person would type it: its code page 437 bytes as their characters.
std::string Shown(const char* text) {
  std::string shown;
  for (const char* c = text; *c != 0; ++c) {
    const char32_t point = terminal::Cp437CodePoint(static_cast<uint8_t>(*c));
    if (point < 0x80) {
      shown += static_cast<char>(point);
    } else if (point < 0x800) {
      shown += static_cast<char>(0xC0 | point >> 6);
      shown += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      shown += static_cast<char>(0xE0 | point >> 12);
      shown += static_cast<char>(0x80 | (point >> 6 & 0x3F));
      shown += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return shown;
}

}  // namespace

CreditText ParseCreditLines(std::span<const uint8_t> bytes, const std::string& file,
                            bool transliterate, int* replaced) {
  CreditText lines{};
  const uint8_t* at = bytes.data();
  const uint8_t* const end = at + bytes.size();
  // A UTF-8 byte-order mark, as some editors write one.
  if (bytes.size() >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF) at += 3;
  // Every problem of the file, so that one run names them all.
  std::vector<std::string> problems;
  std::vector<std::pair<std::string, std::string>> strangers;  // where, which
  int withStandIn = 0;
  int line = 0, column = 0, length = 0, standIns = 0;
  bool lineTooLong = false;
  const auto put = [&](uint8_t code) {
    if (length == MostCreditCharacters) {
      if (!lineTooLong)
        problems.push_back("line " + std::to_string(line + 1) + " is longer than " +
                           std::to_string(MostCreditCharacters) +
                           " characters, the most a screen row shows unwrapped");
      lineTooLong = true;
      return;
    }
    lines[static_cast<size_t>(line)][static_cast<size_t>(length++)] = static_cast<char>(code);
  };
  while (at < end) {
    if (*at == '\n' || (*at == '\r' && at + 1 < end && at[1] == '\n')) {
      at += *at == '\r' ? 2 : 1;
      ++line;
      column = length = 0;
      lineTooLong = false;
      continue;
    }
    if (line >= CreditLineCount) {
      problems.push_back("has more than " + std::to_string(CreditLineCount) +
                         " lines; the show leaves " + std::to_string(CreditLineCount) +
                         " credit lines");
      break;
    }
    int bytesRead = 0;
    const char32_t point = files::DecodeUtf8(at, end, bytesRead);
    const std::string where =
        "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": ";
    ++column;
    at += bytesRead;
    if (point == files::NotUtf8) {
      problems.push_back(where + "not UTF-8");
      continue;
    }
    const uint8_t code = Cp437Byte(point);
    if (code != 0) {
      put(code);
      continue;
    }
    const char* standIn = StandInFor(point);
    if (standIn != nullptr && transliterate) {
      for (const char* c = standIn; *c != 0; ++c) put(static_cast<uint8_t>(*c));
      ++standIns;
      continue;
    }
    strangers.emplace_back(
        where.substr(0, where.size() - 2),
        Hex(point) + (standIn != nullptr ? std::string(" (stand-in \"") + Shown(standIn) + "\")"
                                         : std::string()));
    withStandIn += standIn != nullptr ? 1 : 0;
  }
  // The characters outside code page 437 as one problem listing each, before the others.
  if (strangers.size() == 1) {
    problems.insert(problems.begin(),
                    strangers[0].first + ": " + strangers[0].second +
                        " is not a character of code page 437 a credit line can show" +
                        (withStandIn != 0 ? "; --transliterate puts the stand-in in" : ""));
  } else if (!strangers.empty()) {
    std::string list = std::to_string(strangers.size()) +
                       " characters are not of code page 437 a credit line can show: ";
    for (size_t i = 0; i < strangers.size(); ++i)
      list += (i == 0 ? "" : ", ") + strangers[i].first + " " + strangers[i].second;
    if (withStandIn != 0) list += "; --transliterate puts the stand-ins in";
    problems.insert(problems.begin(), list);
  }
  if (!problems.empty()) {
    std::string all;
    for (size_t i = 0; i < problems.size(); ++i) all += (i == 0 ? "" : "; ") + problems[i];
    throw files::FileError(file, all);
  }
  if (replaced != nullptr) *replaced = standIns;
  return lines;
}

CreditText ReadCreditLines(const std::filesystem::path& path, bool transliterate, int* replaced) {
  return ParseCreditLines(files::ReadFileBytes(path, MostCreditFileBytes, "a credits text"),
                          path.string(), transliterate, replaced);
}

}  // namespace show

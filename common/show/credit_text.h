// The credit lines of a show from a UTF-8 text: up to four lines, each at most 79 characters
// of code page 437 (so that none reaches the right edge), as the program's fixed 80-byte
// lines, NUL-filled; fewer lines leave the rest empty.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "loader/credit_lines.h"

namespace show {

constexpr int MostCreditCharacters = CreditLineBytes - 1;
// Four full lines in three-byte UTF-8 with CR LF, and room to spare.
constexpr size_t MostCreditFileBytes = 4096;

using CreditText = std::array<std::array<char, CreditLineBytes>, CreditLineCount>;

// Throws files::FileError naming `file` and every problem in it, each character outside
// code page 437 or bytes that are not UTF-8 with their line and column, each line too long
// and a fifth line; a character with a plain stand-in in code page 437 (a copyright sign as
// "(c)", typographic quotes and dashes as " ' -, letters code page 437 lacks as their base
// letter, O with a stroke as 0) is named with it. With `transliterate` such a character is
// replaced by its stand-in instead, their count put in `replaced`.
CreditText ParseCreditLines(std::span<const uint8_t> bytes, const std::string& file,
                            bool transliterate = false, int* replaced = nullptr);
CreditText ReadCreditLines(const std::filesystem::path& path, bool transliterate = false,
                           int* replaced = nullptr);

}  // namespace show

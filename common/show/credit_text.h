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

// Throws artfiles::ArtFileError naming `file`, the line and the column of a character outside
// code page 437 or of bytes that are not UTF-8, a line too long or a fifth line.
CreditText ParseCreditLines(std::span<const uint8_t> bytes, const std::string& file);
CreditText ReadCreditLines(const std::filesystem::path& path);

}  // namespace show
